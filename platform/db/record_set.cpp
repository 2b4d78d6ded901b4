#include "platform/db/record_set.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace host::db {

namespace {

// From this size on the words are mapped: a mapping and its unmapping cost two system calls, fewer
// than the page faults of clearing four pages on a fresh heap.
constexpr size_t kMappedBytes = 16 * 1024;

bool mapped(size_t words) {
    return words * sizeof(uint64_t) >= kMappedBytes;
}

uint64_t* takeWords(size_t words) {
    if (!mapped(words))
        return new uint64_t[words]();
    void* block =
        ::mmap(nullptr, words * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<uint64_t*>(block);
}

void giveWords(uint64_t* memory, size_t words) noexcept {
    if (!memory)
        return;
    if (mapped(words))
        ::munmap(memory, words * sizeof(uint64_t));
    else
        delete[] memory;
}

}  // namespace

void RecordSet::grow(size_t size) {
    uint64_t* words = takeWords(size);
    // Every member lies between lowest_ and highest_; the words beyond are zero in both, and
    // reading them would fault in pages nobody wrote.
    if (lowest_ < highest_)
        std::memcpy(words + lowest_, words_ + lowest_, (highest_ - lowest_) * sizeof(uint64_t));
    giveWords(words_, size_);
    words_ = words;
    size_ = size;
}

void RecordSet::toWords(uint32_t recno) {
    size_t reach = std::max(recno, few_[count_ - 1]) / 64 + 1;
    words_ = takeWords(reach);
    size_ = reach;
    for (size_t i = 0; i < count_; ++i) {
        size_t w = few_[i] / 64;
        words_[w] |= uint64_t(1) << (few_[i] % 64);
        lowest_ = std::min(lowest_, w);
        highest_ = std::max(highest_, w + 1);
    }
}

RecordSet::RecordSet(const RecordSet& other)
    : count_(other.count_), lowest_(other.lowest_), highest_(other.highest_) {
    std::copy(other.few_, other.few_ + kInline, few_);
    if (other.size_ != 0) {
        words_ = takeWords(other.size_);
        size_ = other.size_;
        if (lowest_ < highest_)
            std::memcpy(words_ + lowest_, other.words_ + lowest_, (highest_ - lowest_) * sizeof(uint64_t));
    }
}

RecordSet& RecordSet::operator=(const RecordSet& other) {
    if (this != &other) {
        RecordSet copy(other);
        swap(copy);
    }
    return *this;
}

RecordSet::~RecordSet() {
    giveWords(words_, size_);
}

}  // namespace host::db
