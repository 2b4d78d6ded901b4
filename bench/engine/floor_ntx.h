#pragma once
// The floor's NTX index: the least code that writes, reads and extends the same index files the
// engine does, with every page in memory. Keys are the benchmark's 16 bytes, in byte order (the
// keys are digits and capital letters, where the national order is the byte order).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/engine/offers.h"

namespace offers::floor {

struct Entry {
    char key[kKeyLength];
    uint32_t recno;
};

// Sorts the entries and answers the whole file: the header page, then a B-tree of full pages.
std::vector<char> buildIndex(std::vector<Entry>& entries, const std::string& expression);

// A position in an index held in memory (a mapping or a buffer); valid while the image is.
class Cursor {
public:
    Cursor(const char* image, size_t size);
    // The first key whose first prefix-length bytes are not below the prefix; false at the end.
    bool seek(std::string_view prefix);
    bool next();
    bool atEnd() const { return path_.empty(); }
    std::string_view key() const;
    uint32_t recno() const;

private:
    const char* page(uint32_t offset) const;
    const char* item(const char* page, int position) const;
    bool isBranch(const char* page) const;
    void descend(uint32_t offset, std::string_view prefix);
    bool settle();

    struct Step {
        uint32_t page;
        int position;
    };
    const char* image_;
    size_t size_;
    int maxKeys_;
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
