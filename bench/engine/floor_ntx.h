#pragma once
// The floor's NTX index: the least code that writes, reads and extends the same index files the
// engine does, with every page in memory. Keys are the benchmark's 16 bytes, in byte order (the
// keys are digits and capital letters, where the national order is the byte order).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/engine/offers.h"
#include "platform/db/ntx_format.h"

namespace offers::floor {

struct Entry {
    char key[kKeyLength];
    uint32_t recno;
};

// Sorts the entries and answers the whole file: the header page, then a B-tree of full pages.
std::vector<char> buildIndex(std::vector<Entry>& entries, const std::string& expression);

// A position in an index held in memory (a mapping or a buffer); valid while the image is. Like the
// rest of the floor it trusts the file: pages are not checked on the way.
class Cursor {
public:
    Cursor(const char* image, size_t size);
    // The record number of the key, 0 when it is not in the index; stops at the page that holds it.
    uint32_t find(std::string_view key) const;
    // The first key whose first prefix-length bytes are not below the prefix; false at the end.
    bool seek(std::string_view prefix);
    bool next();
    std::string_view key() const;
    uint32_t recno() const;
    // Calls visit with the record number of every key, in key order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        visitPage(root_, visit);
    }

private:
    const char* page(uint32_t offset) const { return image_ + offset; }
    static const char* item(const char* page, int position) {
        return page + host::db::ntx::get16(page + host::db::ntx::kOffsetsAt + 2 * position);
    }
    static uint32_t child(const char* page, int position) {
        return host::db::ntx::get32(item(page, position) + host::db::ntx::kItemChildAt);
    }
    static uint32_t recnoAt(const char* page, int position) {
        return host::db::ntx::get32(item(page, position) + host::db::ntx::kItemRecnoAt);
    }
    static int count(const char* page) { return host::db::ntx::get16(page + host::db::ntx::kCountAt); }
    static bool isBranch(const char* page) { return child(page, 0) != 0; }
    void descend(uint32_t offset, std::string_view prefix);
    bool settle();

    template <class Visit>
    void visitPage(uint32_t offset, Visit& visit) const {
        const char* p = page(offset);
        int keys = count(p);
        if (!isBranch(p)) {
            for (int k = 0; k < keys; ++k)
                visit(recnoAt(p, k));
            return;
        }
        for (int k = 0; k < keys; ++k) {
            visitPage(child(p, k), visit);
            visit(recnoAt(p, k));
        }
        visitPage(child(p, keys), visit);
    }

    struct Step {
        uint32_t page;
        int position;
    };
    const char* image_;
    uint32_t root_;
    std::vector<Step> path_;
};

// An index file held in memory that takes inserts; the pages an insert changes are written out by
// the caller, page by page.
class Tree {
public:
    explicit Tree(std::vector<char> image);
    // Inserts the key; answers the file offsets of the pages changed (0: the header).
    std::vector<uint32_t> insert(const Entry& entry);
    const char* at(uint32_t offset) const { return image_.data() + offset; }

private:
    struct Item {
        uint32_t child;
        uint32_t recno;
        char key[kKeyLength];
    };
    // A page's items in order; a branch has one item more, which carries only the last child.
    struct Node {
        std::vector<Item> items;
        bool leaf() const { return items.empty() || items[0].child == 0; }
        size_t keys() const { return leaf() ? items.size() : items.size() - 1; }
    };
    Node read(uint32_t offset) const;
    void write(uint32_t offset, const Node& node);
    uint32_t allocate();

    std::vector<char> image_;
    int maxKeys_;
};

}  // namespace offers::floor
