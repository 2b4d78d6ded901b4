#include "platform/db/own_units.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace host::db {

namespace {

std::mutex guard;
// The tags by salt, each list in the order written, which is ascending: one process's units of a log
// follow each other under its header lock.
std::map<uint64_t, std::vector<uint32_t>> units;

}  // namespace

void noteOwnUnit(uint64_t salt, uint32_t tag) {
    std::lock_guard lock(guard);
    std::vector<uint32_t>& tags = units[salt];
    if (tags.empty() || tags.back() < tag)
        tags.push_back(tag);
    else if (!std::binary_search(tags.begin(), tags.end(), tag))
        tags.insert(std::lower_bound(tags.begin(), tags.end(), tag), tag);
}

void forgetOwnUnit(uint64_t salt, uint32_t tag) {
    std::lock_guard lock(guard);
    auto found = units.find(salt);
    if (found == units.end())
        return;
    std::vector<uint32_t>& tags = found->second;
    auto at = std::lower_bound(tags.begin(), tags.end(), tag);
    if (at != tags.end() && *at == tag)
        tags.erase(at);
}

void forgetOwnUnits(uint64_t salt) {
    std::lock_guard lock(guard);
    units.erase(salt);
}

bool ownUnit(uint64_t salt, uint32_t tag) {
    std::lock_guard lock(guard);
    auto found = units.find(salt);
    return found != units.end() && std::binary_search(found->second.begin(), found->second.end(), tag);
}

}  // namespace host::db
