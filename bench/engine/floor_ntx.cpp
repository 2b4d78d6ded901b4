/*
 * Builds, searches and extends NTX indexes as plain byte images. buildIndex sorts the entries and
 * lets Builder write a packed B-tree behind a header page; Cursor finds keys in such an image or
 * walks it in order; Tree takes an image over and inserts entries one by one, splitting full
 * pages. Pages refer to each other by byte offset, and since offset 0 is the header, a child of 0
 * marks a leaf. A key in a branch is an entry of its own, not a copy of one in a leaf.
 */
#include "bench/engine/floor_ntx.h"

#include <algorithm>
#include <cstring>

#include "bench/engine/workload.h"
#include "platform/db/ntx_format.h"

namespace offers::floor {

namespace ntx = host::db::ntx;

namespace {

constexpr int kItemSize = kKeyLength + int(ntx::kItemOverhead);
constexpr int kMaxKeys = ntx::maxKeys(kKeyLength);

// Equal keys are ordered by record number. Both the sort in buildIndex and the search in
// Tree::insert rely on this one order, so inserted entries land where a fresh build would put
// them.
bool before(const Entry& a, const Entry& b) {
    int c = std::memcmp(a.key, b.key, kKeyLength);
    return c != 0 ? c < 0 : a.recno < b.recno;
}

void formatPage(char* page) {
    // One slot more than kMaxKeys: a full branch has kMaxKeys + 1 children, the last in an item
    // without a key.
    for (int k = 0; k <= kMaxKeys; ++k)
        ntx::put16(page + ntx::kOffsetsAt + 2 * k,
                   uint16_t(ntx::itemsAt(kMaxKeys) + uint32_t(k * kItemSize)));
}

char* itemAt(char* page, int position) {
    return page + ntx::get16(page + ntx::kOffsetsAt + 2 * position);
}

// Writes the B-tree bottom-up from sorted entries: each subtree of a height is as full as the keys
// allow and every leaf lies at the same depth.
class Builder {
public:
    Builder(const std::vector<Entry>& entries, std::vector<char>& image) : entries_(entries), image_(image) {}

    // Finds the lowest height that holds all entries. capacity_[h] is the most a subtree of height
    // h can hold: with 3 keys a page that is 3, 15, 63, so 20 entries need height 3. No entries at
    // all still give one empty leaf.
    uint32_t build() {
        capacity_ = {0};
        int height = 1;
        for (uint64_t cap = kMaxKeys; cap < entries_.size(); ++height)
            cap = cap * (kMaxKeys + 1) + kMaxKeys;
        uint64_t cap = 0;
        for (int h = 1; h <= height; ++h)
            capacity_.push_back(cap = cap * (kMaxKeys + 1) + kMaxKeys);
        return node(0, entries_.size(), height);
    }

private:
    uint32_t node(size_t lo, size_t hi, int height) {
        size_t count = hi - lo;
        std::vector<uint32_t> children;
        std::vector<size_t> separators;
        if (height > 1) {
            // Each child but the last is followed by one separator key, hence the + 1 on both
            // sides of the division. With 3 keys a page, 20 entries at height 3 give below = 16
            // and c = 2; the 19 entries left beside the separator are shared out as 10 and 9.
            uint64_t below = capacity_[size_t(height - 1)] + 1;
            size_t c = std::max<size_t>(2, (count + 1 + below - 1) / below);
            size_t share = (count - (c - 1)) / c, extra = (count - (c - 1)) % c;
            size_t at = lo;
            for (size_t t = 0; t < c; ++t) {
                size_t size = share + (t < extra ? 1 : 0);
                children.push_back(node(at, at + size, height - 1));
                at += size;
                if (t + 1 < c)
                    separators.push_back(at++);
            }
        } else {
            for (size_t k = lo; k < hi; ++k)
                separators.push_back(k);
        }
        // The children are written by now, so their offsets are known. The page pointer is taken
        // only after the resize, which may move the image.
        uint32_t offset = uint32_t(image_.size());
        image_.resize(image_.size() + ntx::kPageSize);
        char* page = image_.data() + offset;
        formatPage(page);
        ntx::put16(page + ntx::kCountAt, uint16_t(separators.size()));
        for (size_t k = 0; k <= separators.size(); ++k) {
            char* item = itemAt(page, int(k));
            if (height > 1)
                ntx::put32(item + ntx::kItemChildAt, children[k]);
            if (k < separators.size()) {
                ntx::put32(item + ntx::kItemRecnoAt, entries_[separators[k]].recno);
                std::memcpy(item + ntx::kItemKeyAt, entries_[separators[k]].key, kKeyLength);
            }
        }
        return offset;
    }

    const std::vector<Entry>& entries_;
    std::vector<char>& image_;
    std::vector<uint64_t> capacity_;
};

}  // namespace

std::vector<char> buildIndex(std::vector<Entry>& entries, const std::string& expression) {
    std::sort(entries.begin(), entries.end(), before);
    std::vector<char> image(ntx::kPageSize, 0);
    image.reserve(ntx::kPageSize * (entries.size() / size_t(kMaxKeys - 2) + 4));
    uint32_t root = Builder(entries, image).build();
    // Taken after the build, because the growing image may have moved.
    char* h = image.data();
    ntx::put16(h + ntx::kSignatureAt, ntx::kSignature);
    ntx::put16(h + ntx::kVersionAt, 1);
    ntx::put32(h + ntx::kRootAt, root);
    ntx::put16(h + ntx::kItemSizeAt, kItemSize);
    ntx::put16(h + ntx::kKeyLengthAt, kKeyLength);
    ntx::put16(h + ntx::kMaxKeysAt, kMaxKeys);
    ntx::put16(h + ntx::kHalfPageAt, kMaxKeys / 2);
    std::memcpy(h + ntx::kExpressionAt, expression.data(),
                std::min<size_t>(expression.size(), ntx::kExpressionSize - 1));
    return image;
}

// --- Reading --------------------------------------------------------------------------------------

namespace {

// The position of the first item of the page whose key is not below the key (count when none is).
// The page's lines are asked for at once first: a search through a page not yet in the cache
// would otherwise wait for each line it compares in turn.
int lowerBound(const char* page, std::string_view key) {
    for (uint32_t at = 0; at < ntx::kPageSize; at += 64)
        __builtin_prefetch(page + at);
    // The leftmost path of a walk: no key to compare (and none that memcmp may be given).
    if (key.empty())
        return 0;
    // Only key.size() bytes are compared, so a prefix finds the first key that starts with it. In
    // a branch, a result of count leads to the rightmost child.
    int lo = 0, hi = ntx::get16(page + ntx::kCountAt);
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (std::memcmp(itemAt(const_cast<char*>(page), mid) + ntx::kItemKeyAt, key.data(), key.size()) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

Cursor::Cursor(const char* image, size_t size) : image_(image), root_(ntx::get32(image + ntx::kRootAt)) {
    if (size < 2 * ntx::kPageSize || ntx::get16(image + ntx::kMaxKeysAt) != kMaxKeys ||
        ntx::get16(image + ntx::kKeyLengthAt) != kKeyLength)
        failRun("floor: not an index of 16-byte keys");
    path_.reserve(8);
}

// Stops at the first match on the way down, which may be in a branch. Among equal keys that need
// not be the first in order, which seek would give. 0 means not found, as records count from 1.
uint32_t Cursor::find(std::string_view key) const {
    for (uint32_t offset = root_;;) {
        const char* p = page(offset);
        int at = lowerBound(p, key);
        if (at < count(p) && std::memcmp(item(p, at) + ntx::kItemKeyAt, key.data(), key.size()) == 0)
            return recnoAt(p, at);
        if (!isBranch(p))
            return 0;
        offset = child(p, at);
    }
}

void Cursor::descend(uint32_t offset, std::string_view prefix) {
    for (;;) {
        const char* p = page(offset);
        int at = lowerBound(p, prefix);
        path_.push_back({offset, at});
        if (!isBranch(p))
            return;
        offset = child(p, at);
    }
}

// A position past a page's last key means that page is used up. The parent's position still names
// the key that follows the child just left, so popping arrives at the next entry in order; an
// empty path is the end of the index.
bool Cursor::settle() {
    while (!path_.empty() && path_.back().position >= count(page(path_.back().page)))
        path_.pop_back();
    return !path_.empty();
}

// True means only that some entry is not below the prefix; whether it matches is for the caller to
// compare.
bool Cursor::seek(std::string_view prefix) {
    path_.clear();
    descend(root_, prefix);
    return settle();
}

// Needs a cursor standing on an entry. After a branch key comes the leftmost entry of the child to
// its right, which exists even after the last key, so the descent comes before settle.
bool Cursor::next() {
    Step& top = path_.back();
    const char* p = page(top.page);
    ++top.position;
    if (isBranch(p))
        descend(child(p, top.position), {});
    return settle();
}

std::string_view Cursor::key() const {
    return {item(page(path_.back().page), path_.back().position) + ntx::kItemKeyAt, size_t(kKeyLength)};
}

uint32_t Cursor::recno() const {
    return recnoAt(page(path_.back().page), path_.back().position);
}

// --- Inserting ------------------------------------------------------------------------------------

Tree::Tree(std::vector<char> image)
    : image_(std::move(image)), maxKeys_(ntx::get16(image_.data() + ntx::kMaxKeysAt)) {
    if (maxKeys_ != kMaxKeys)
        failRun("floor: not an index of 16-byte keys");
}

Tree::Node Tree::read(uint32_t offset) const {
    char* p = const_cast<char*>(image_.data()) + offset;
    int count = ntx::get16(p + ntx::kCountAt);
    Node node;
    bool branch = ntx::get32(itemAt(p, 0) + ntx::kItemChildAt) != 0;
    for (int k = 0; k < count + (branch ? 1 : 0); ++k) {
        Item item;
        std::memcpy(&item, itemAt(p, k), sizeof item);
        node.items.push_back(item);
    }
    return node;
}

void Tree::write(uint32_t offset, const Node& node) {
    char* p = image_.data() + offset;
    std::memset(p, 0, ntx::kPageSize);
    formatPage(p);
    ntx::put16(p + ntx::kCountAt, uint16_t(node.keys()));
    for (size_t k = 0; k < node.items.size(); ++k)
        std::memcpy(itemAt(p, int(k)), &node.items[k], sizeof(Item));
}

// Growing may move the image, so insert keeps offsets and copied nodes, not pointers into it.
uint32_t Tree::allocate() {
    uint32_t offset = uint32_t(image_.size());
    image_.resize(image_.size() + ntx::kPageSize);
    return offset;
}

std::vector<uint32_t> Tree::insert(const Entry& entry) {
    struct Step {
        uint32_t page;
        size_t position;
        Node node;
    };
    std::vector<Step> path;
    for (uint32_t offset = ntx::get32(image_.data() + ntx::kRootAt);;) {
        Node node = read(offset);
        size_t lo = 0, hi = node.keys();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            Entry e;
            std::memcpy(e.key, node.items[mid].key, kKeyLength);
            e.recno = node.items[mid].recno;
            if (before(e, entry))
                lo = mid + 1;
            else
                hi = mid;
        }
        // Leaf and child are read before the node is moved into the path.
        bool leaf = node.leaf();
        uint32_t child = leaf ? 0 : node.items[lo].child;
        path.push_back({offset, lo, std::move(node)});
        if (leaf)
            break;
        offset = child;
    }
    std::vector<uint32_t> changed;
    Item carry{0, entry.recno, {}};
    std::memcpy(carry.key, entry.key, kKeyLength);
    uint32_t rightOfCarry = 0;  // after a split below: the new page that follows the carried key
    for (size_t level = path.size(); level-- > 0;) {
        Step& s = path[level];
        Node& node = s.node;
        // In a branch, the carried key brings the lower half as its child; the item it pushes
        // right pointed to that same page and now gets the new one.
        node.items.insert(node.items.begin() + std::ptrdiff_t(s.position), carry);
        if (rightOfCarry != 0)
            node.items[s.position + 1].child = rightOfCarry;
        changed.push_back(s.page);
        if (node.keys() <= size_t(maxKeys_)) {
            write(s.page, node);
            return changed;
        }
        // Split: the lower half stays, the middle key goes up, the upper half moves to a new page.
        size_t half = node.keys() / 2;
        Node upper;
        upper.items.assign(node.items.begin() + std::ptrdiff_t(half) + 1, node.items.end());
        carry = node.items[half];
        // A branch keeps one item more, for its last child: of 5 keys, two stay, the third goes up
        // and its old child closes the lower half. Only then may carry.child be overwritten.
        node.items.resize(half + (node.leaf() ? 0 : 1));
        if (!node.leaf())
            node.items[half] = Item{carry.child, 0, {}};
        carry.child = s.page;
        rightOfCarry = allocate();
        write(s.page, node);
        write(rightOfCarry, upper);
        changed.push_back(rightOfCarry);
    }
    // Reached only when the root itself was split: the tree grows by one level at the top, so the
    // leaves stay at one depth. The 0 added to the changed pages is the header, whose root offset
    // is new.
    uint32_t root = allocate();
    Node top;
    top.items = {carry, Item{rightOfCarry, 0, {}}};
    write(root, top);
    ntx::put32(image_.data() + ntx::kRootAt, root);
    changed.push_back(root);
    changed.push_back(0);
    return changed;
}

}  // namespace offers::floor
