#include "platform/db/ntx_tree.h"

#include <cstring>

#include "platform/core/error.h"

namespace host::db {

using namespace ntx;

namespace {

// Item access on a page's bytes; positions are in key order, position k holds the last child.
struct View {
    char* d;

    int count() const { return get16(d + kCountAt); }
    void setCount(int k) { put16(d + kCountAt, uint16_t(k)); }
    uint16_t offset(int i) const { return get16(d + kOffsetsAt + 2 * i); }
    void setOffset(int i, uint16_t o) { put16(d + kOffsetsAt + 2 * i, o); }
    char* item(int i) const { return d + offset(i); }
    uint32_t child(int i) const { return get32(item(i) + kItemChildAt); }
    uint32_t recno(int i) const { return get32(item(i) + kItemRecnoAt); }
    const char* key(int i) const { return item(i) + kItemKeyAt; }
    bool leaf() const { return child(0) == 0; }
};

View view(NtxPage& page) {
    return View{page.data};
}

}  // namespace

NtxTree::NtxTree(std::unique_ptr<NtxPageStore> store) : store_(std::move(store)) {
    const auto& l = store_->layout();
    keyLength_ = l.keyLength;
    itemSize_ = l.itemSize;
    maxKeys_ = l.maxKeys;
    halfPage_ = l.halfPage;
}

int NtxTree::compareEntry(const char* keyA, uint32_t recnoA, const char* keyB, uint32_t recnoB) const {
    int c = store_->collation().compare(keyA, keyB, size_t(keyLength_));
    if (c != 0)
        return c;
    return recnoA < recnoB ? -1 : recnoA > recnoB ? 1 : 0;
}

void NtxTree::fitParent(NtxPage& child, const NtxPage& parent, int pos) {
    // The key-order check of a page sees its own keys alone: two pages of one parent swapped, or a
    // page of another part of the tree linked in its place, pass it, and a seek there misses its
    // key while an insert files one into a page where no seek finds it. The page's outer keys tell
    // it against the parent's keys around the link. Equal keys may stand on either side of a link
    // (other tools do not all order them by record number), so the keys alone are compared.
    View c{child.data};
    View p{const_cast<char*>(parent.data)};
    int k = c.count();
    const CollationTable& coll = store_->collation();
    size_t n = size_t(keyLength_);
    if (k > 0 && ((pos > 0 && coll.compare(p.key(pos - 1), c.key(0), n) > 0) ||
                  (pos < p.count() && coll.compare(c.key(k - 1), p.key(pos), n) > 0)))
        store_->damaged(linkFault(child.offset, parent.offset, pos));
    child.fitsParent = true;
}

std::string NtxTree::linkFault(uint32_t child, uint32_t parent, int pos) {
    return "keys of page at " + std::to_string(child) + " outside those around its link " + std::to_string(pos) +
           " in page at " + std::to_string(parent) + " (pages swapped or linked from elsewhere)";
}

NtxPage& NtxTree::pageBelow(const Path& path, uint32_t offset) {
    NtxPage& page = store_->page(offset);
    if (!page.fitsParent && path.depth > 0)
        fitParent(page, store_->page(path.page[path.depth - 1]), path.pos[path.depth - 1]);
    return page;
}

NtxPage& NtxTree::child(NtxPage& parent, int pos) {
    NtxPage& page = store_->page(view(parent).child(pos));
    if (!page.fitsParent)
        fitParent(page, parent, pos);
    return page;
}

void NtxTree::push(Path& path, uint32_t page, int pos) {
    if (path.depth == kMaxDepth)
        store_->damaged("tree deeper than " + std::to_string(kMaxDepth) + " levels (pages pointing back)");
    path.page[path.depth] = page;
    path.pos[path.depth] = pos;
    ++path.depth;
}

// Descends by binary search to the first entry for which before() is false. The path ends at
// that entry (in a leaf or in a branch page), or with toLeaf at the leaf position where such an
// entry would be inserted; false when every entry is before.
template <class Before>
bool NtxTree::lowerBound(Path& path, Before before, bool toLeaf) {
    path.depth = 0;
    uint32_t offset = store_->root();
    int found = -1;
    for (;;) {
        store_->prefetchCached(offset);
        View v = view(pageBelow(path, offset));
        int k = v.count();
        if (k == 0 && path.depth > 0)
            store_->damaged("empty page at " + std::to_string(offset) + " inside the tree");
        int lo = 0, hi = k;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (before(v.key(mid), v.recno(mid)))
                lo = mid + 1;
            else
                hi = mid;
        }
        push(path, offset, lo);
        if (lo < k)
            found = path.depth;
        if (v.leaf())
            break;
        offset = v.child(lo);
    }
    if (found < 0)
        return false;
    if (!toLeaf)
        path.depth = found;
    return true;
}

bool NtxTree::leftmost(Path& path, uint32_t offset) {
    for (;;) {
        View v = view(pageBelow(path, offset));
        if (v.count() == 0) {
            if (path.depth > 0)
                store_->damaged("empty page at " + std::to_string(offset) + " inside the tree");
            return false;
        }
        push(path, offset, 0);
        if (v.leaf())
            return true;
        offset = v.child(0);
    }
}

bool NtxTree::rightmost(Path& path, uint32_t offset) {
    for (;;) {
        View v = view(pageBelow(path, offset));
        int k = v.count();
        if (k == 0) {
            if (path.depth > 0)
                store_->damaged("empty page at " + std::to_string(offset) + " inside the tree");
            return false;
        }
        if (v.leaf()) {
            push(path, offset, k - 1);
            return true;
        }
        push(path, offset, k);
        offset = v.child(k);
    }
}

// Moves the path to the next entry. Above the entry's level the path holds child positions; the
// key at a child position follows everything in that child.
bool NtxTree::stepNext(Path& path) {
    int d = path.depth - 1;
    View v = view(store_->page(path.page[d]));
    if (!v.leaf()) {
        ++path.pos[d];
        return leftmost(path, v.child(path.pos[d]));
    }
    if (path.pos[d] + 1 < v.count()) {
        ++path.pos[d];
        return true;
    }
    while (--path.depth > 0) {
        d = path.depth - 1;
        if (path.pos[d] < view(store_->page(path.page[d])).count())
            return true;
    }
    return false;
}

bool NtxTree::stepPrev(Path& path) {
    int d = path.depth - 1;
    View v = view(store_->page(path.page[d]));
    if (!v.leaf())
        return rightmost(path, v.child(path.pos[d]));
    if (path.pos[d] > 0) {
        --path.pos[d];
        return true;
    }
    while (--path.depth > 0) {
        d = path.depth - 1;
        if (path.pos[d] > 0) {
            --path.pos[d];
            return true;
        }
    }
    return false;
}

namespace {

std::optional<IndexEntry> entryIf(bool found, IndexEntry& entry) {
    return found ? std::optional<IndexEntry>(std::move(entry)) : std::nullopt;
}

}  // namespace

bool NtxTree::remember(const Path& path, bool found, IndexEntry& to) {
    if (!found) {
        hintGeneration_ = 0;
        return false;
    }
    int d = path.depth - 1;
    View v = view(store_->page(path.page[d]));
    int pos = path.pos[d];
    to.key.assign(v.key(pos), size_t(keyLength_));
    to.recno = v.recno(pos);
    hint_ = path;
    hintGeneration_ = store_->generation();
    hintKey_.assign(to.key);
    hintRecno_ = to.recno;
    return true;
}

std::optional<IndexEntry> NtxTree::first() {
    Path path;
    IndexEntry e;
    return entryIf(remember(path, leftmost(path, store_->root()), e), e);
}

std::optional<IndexEntry> NtxTree::last() {
    Path path;
    IndexEntry e;
    return entryIf(remember(path, rightmost(path, store_->root()), e), e);
}

bool NtxTree::next(const char* key, uint32_t recno, IndexEntry& to) {
    return walk(key, recno, to, true);
}

bool NtxTree::prev(const char* key, uint32_t recno, IndexEntry& to) {
    return walk(key, recno, to, false);
}

bool NtxTree::walk(const char* key, uint32_t recno, IndexEntry& to, bool forward) {
    // A walk steps the remembered path itself. It is not valid while it moves: a failure on the way
    // (a damaged page, a restart) leaves it half moved.
    bool fromHint = hintGeneration_ == store_->generation() && recno == hintRecno_ &&
                    std::memcmp(key, hintKey_.data(), size_t(keyLength_)) == 0;
    hintGeneration_ = 0;
    Path& path = hint_;
    bool found;
    if (fromHint || locate(path, key, recno))
        found = forward ? stepNext(path) : stepPrev(path);
    // An entry no longer in the index: the place it would take among its neighbours.
    else if (forward)
        found =
            lowerBound(path, [&](const char* k, uint32_t r) { return compareEntry(k, r, key, recno) <= 0; });
    else if (lowerBound(path, [&](const char* k, uint32_t r) { return compareEntry(k, r, key, recno) < 0; }))
        found = stepPrev(path);
    else {
        path.depth = 0;
        found = rightmost(path, store_->root());
    }
    if (!found)
        return false;
    int d = path.depth - 1;
    View v = view(store_->page(path.page[d]));
    int pos = path.pos[d];
    // Keys out of order would let a walk go round for ever; every step must move on. Equal keys may
    // follow one another in any order of their records (other tools file them otherwise).
    int c = store_->collation().compare(v.key(pos), key, size_t(keyLength_));
    if ((forward ? c < 0 : c > 0) || (c == 0 && v.recno(pos) == recno))
        store_->damaged("keys out of order in page at " + std::to_string(path.page[d]));
    // The key may be the caller's own, so it is replaced only now.
    to.key.assign(v.key(pos), size_t(keyLength_));
    to.recno = v.recno(pos);
    hintKey_.assign(to.key);
    hintRecno_ = to.recno;
    hintGeneration_ = store_->generation();
    return true;
}

bool NtxTree::seek(std::string_view prefix, bool soft, IndexEntry& to) {
    const CollationTable& coll = store_->collation();
    size_t n = std::min(prefix.size(), size_t(keyLength_));
    Path path;
    bool found =
        lowerBound(path, [&](const char* k, uint32_t) { return coll.compare(k, prefix.data(), n) < 0; });
    if (found && !soft) {
        View v = view(store_->page(path.page[path.depth - 1]));
        found = coll.compare(v.key(path.pos[path.depth - 1]), prefix.data(), n) == 0;
    }
    return remember(path, found, to);
}

uint32_t NtxTree::following(int ahead) const {
    if (hintGeneration_ != store_->generation() || hint_.depth == 0)
        return 0;
    const NtxPage* page = store_->cached(hint_.page[hint_.depth - 1]);
    if (!page)
        return 0;
    View v{const_cast<char*>(page->data)};
    int pos = hint_.pos[hint_.depth - 1] + ahead;
    return v.leaf() && pos < v.count() ? v.recno(pos) : 0;
}

// Finds the entry. Equal keys are ordered by record number in the files this engine builds, but
// other tools file them in other orders (the last record first), and an entry this engine inserts
// among those lands anywhere among its equals; then the entries of the key are searched one by one.
bool NtxTree::locate(Path& path, const char* key, uint32_t recno) {
    auto at = [&](const Path& p, uint32_t* r) {
        View v = view(store_->page(p.page[p.depth - 1]));
        int pos = p.pos[p.depth - 1];
        *r = v.recno(pos);
        return std::memcmp(v.key(pos), key, size_t(keyLength_)) == 0;
    };
    uint32_t r;
    if (lowerBound(path, [&](const char* k, uint32_t rn) { return compareEntry(k, rn, key, recno) < 0; }) &&
        at(path, &r) && r == recno)
        return true;
    const CollationTable& coll = store_->collation();
    if (!lowerBound(path,
                    [&](const char* k, uint32_t) { return coll.compare(k, key, size_t(keyLength_)) < 0; }))
        return false;
    while (at(path, &r)) {
        if (r == recno)
            return true;
        if (!stepNext(path))
            return false;
    }
    return false;
}

int64_t NtxTree::countSubtree(NtxPage& page, int depth) {
    if (depth >= kMaxDepth)
        store_->damaged("tree deeper than " + std::to_string(kMaxDepth) + " levels (pages pointing back)");
    if (page.countGeneration == store_->generation())
        return page.subtreeCount;
    View v = view(page);
    int k = v.count();
    int64_t total = k;
    if (!v.leaf())
        for (int i = 0; i <= k; ++i)
            total += countSubtree(child(page, i), depth + 1);
    page.subtreeCount = total;
    page.countGeneration = store_->generation();
    return total;
}

uint32_t NtxTree::count() {
    int64_t n = countSubtree(store_->page(store_->root()), 0);
    return n > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
}

uint32_t NtxTree::keyNo(const char* key, uint32_t recno) {
    Path path;
    if (!locate(path, key, recno))
        return 0;
    int64_t rank = 0;
    for (int l = 0; l < path.depth; ++l) {
        NtxPage& page = store_->page(path.page[l]);
        View v = view(page);
        int c = path.pos[l];
        rank += c;
        if (v.leaf())
            continue;
        // At the entry's own level its left child precedes it too.
        int children = l == path.depth - 1 ? c + 1 : c;
        for (int j = 0; j < children; ++j)
            rank += countSubtree(child(page, j), l + 1);
    }
    return uint32_t(rank + 1);
}

namespace {

// A page's items copied out in order, for splits, merges and rotations.
struct Items {
    int itemSize;
    std::vector<char> bytes;
    uint32_t lastChild = 0;

    int size() const { return int(bytes.size()) / itemSize; }
    char* at(int i) { return bytes.data() + size_t(i) * itemSize; }
    uint32_t child(int i) { return get32(at(i) + kItemChildAt); }
    void append(const char* item) { bytes.insert(bytes.end(), item, item + itemSize); }
    void append(uint32_t child, const char* recnoAndKey) {
        size_t at = bytes.size();
        bytes.resize(at + itemSize);
        put32(bytes.data() + at, child);
        std::memcpy(bytes.data() + at + kItemRecnoAt, recnoAndKey, size_t(itemSize) - kItemRecnoAt);
    }
};

Items readItems(View v, int itemSize) {
    Items items{itemSize, {}, 0};
    int k = v.count();
    items.bytes.reserve(size_t(k + 2) * itemSize);
    for (int i = 0; i < k; ++i)
        items.append(v.item(i));
    items.lastChild = v.child(k);
    return items;
}

// Rewrites a page with the items [from, to) and the last child, items in slot order.
void writeItems(NtxPage& page, Items& items, int from, int to, uint32_t lastChild, int maxKeys,
                int itemSize) {
    std::memset(page.data, 0, kPageSize);
    View v = view(page);
    uint32_t base = itemsAt(maxKeys);
    for (int i = 0; i <= maxKeys; ++i)
        v.setOffset(i, uint16_t(base + i * itemSize));
    int k = to - from;
    if (k > 0)
        std::memcpy(page.data + base, items.at(from), size_t(k) * itemSize);
    put32(v.item(k) + kItemChildAt, lastChild);
    v.setCount(k);
}

}  // namespace

void NtxTree::insertItem(Path& path, int level, int pos, uint32_t child, const char* key, uint32_t recno) {
    NtxPage& page = store_->writable(path.page[level]);
    View v = view(page);
    int k = v.count();
    if (k < maxKeys_) {
        uint16_t slot = v.offset(k + 1);
        std::memmove(page.data + kOffsetsAt + 2 * (pos + 1), page.data + kOffsetsAt + 2 * pos,
                     size_t(k + 1 - pos) * 2);
        v.setOffset(pos, slot);
        char* item = v.item(pos);
        put32(item + kItemChildAt, child);
        put32(item + kItemRecnoAt, recno);
        std::memcpy(item + kItemKeyAt, key, size_t(keyLength_));
        v.setCount(k + 1);
        return;
    }
    // Full: the new item makes maxKeys + 1; the lower half moves to a new page, the middle item
    // goes up, and the page keeps the upper half, so the parent's pointer to it stays right.
    Items items{itemSize_, {}, 0};
    items.bytes.reserve(size_t(k + 2) * itemSize_);
    for (int i = 0; i < k; ++i) {
        if (i == pos) {
            char fresh[kPageSize];
            put32(fresh + kItemChildAt, child);
            put32(fresh + kItemRecnoAt, recno);
            std::memcpy(fresh + kItemKeyAt, key, size_t(keyLength_));
            items.append(fresh);
        }
        items.append(v.item(i));
    }
    if (pos == k) {
        char fresh[kPageSize];
        put32(fresh + kItemChildAt, child);
        put32(fresh + kItemRecnoAt, recno);
        std::memcpy(fresh + kItemKeyAt, key, size_t(keyLength_));
        items.append(fresh);
    }
    uint32_t lastChild = v.child(k);
    int total = k + 1;
    int mid = total / 2;
    NtxPage& left = store_->allocate();
    writeItems(left, items, 0, mid, items.child(mid), maxKeys_, itemSize_);
    NtxPage& right = store_->writable(path.page[level]);
    writeItems(right, items, mid + 1, total, lastChild, maxKeys_, itemSize_);
    const char* up = items.at(mid);
    if (level == 0) {
        NtxPage& root = store_->allocate();
        Items top{itemSize_, {}, 0};
        top.append(left.offset, up + kItemRecnoAt);
        writeItems(root, top, 0, 1, right.offset, maxKeys_, itemSize_);
        store_->setRoot(root.offset);
        return;
    }
    insertItem(path, level - 1, path.pos[level - 1], left.offset, up + kItemKeyAt, get32(up + kItemRecnoAt));
}

bool NtxTree::insert(const char* key, uint32_t recno) {
    if (store_->layout().unique) {
        Path probe;
        const CollationTable& coll = store_->collation();
        if (lowerBound(probe, [&](const char* k, uint32_t) {
                return coll.compare(k, key, size_t(keyLength_)) < 0;
            })) {
            View v = view(store_->page(probe.page[probe.depth - 1]));
            if (std::memcmp(v.key(probe.pos[probe.depth - 1]), key, size_t(keyLength_)) == 0)
                return false;
        }
    }
    Path path;
    lowerBound(
        path, [&](const char* k, uint32_t r) { return compareEntry(k, r, key, recno) < 0; }, true);
    insertItem(path, path.depth - 1, path.pos[path.depth - 1], 0, key, recno);
    return true;
}

void NtxTree::removeItem(uint32_t offset, int pos) {
    NtxPage& page = store_->writable(offset);
    View v = view(page);
    int k = v.count();
    uint16_t slot = v.offset(pos);
    std::memmove(page.data + kOffsetsAt + 2 * pos, page.data + kOffsetsAt + 2 * (pos + 1),
                 size_t(k - pos) * 2);
    v.setOffset(k, slot);
    v.setCount(k - 1);
}

bool NtxTree::erase(const char* key, uint32_t recno) {
    Path path;
    if (!locate(path, key, recno))
        return false;
    int d = path.depth - 1;
    View v = view(store_->page(path.page[d]));
    if (!v.leaf()) {
        // A key in a branch page gives way to its predecessor, the last key of its left subtree,
        // which is then removed from its leaf.
        int pos = path.pos[d];
        rightmost(path, v.child(pos));
        int leafLevel = path.depth - 1;
        View leaf = view(store_->page(path.page[leafLevel]));
        const char* from = leaf.item(path.pos[leafLevel]);
        char* to = view(store_->writable(path.page[d])).item(pos);
        std::memcpy(to + kItemRecnoAt, from + kItemRecnoAt, size_t(itemSize_) - kItemRecnoAt);
    }
    int leafLevel = path.depth - 1;
    removeItem(path.page[leafLevel], path.pos[leafLevel]);
    rebalance(path, leafLevel);
    return true;
}

// Restores the minimum fill of the page at the level after a removal: borrows a key through the
// parent from a sibling that can spare one, or merges with the sibling and frees a page.
void NtxTree::rebalance(Path& path, int level) {
    for (; level > 0; --level) {
        uint32_t offset = path.page[level];
        int k = view(store_->page(offset)).count();
        if (k >= halfPage_)
            return;
        uint32_t parentOffset = path.page[level - 1];
        NtxPage& parentPage = store_->page(parentOffset);
        View parent = view(parentPage);
        int c = path.pos[level - 1];
        int parentKeys = parent.count();
        if (parentKeys == 0)
            store_->damaged("empty page at " + std::to_string(parentOffset) + " inside the tree");
        // The separator between the left and right page, at parent position s.
        int s = c > 0 ? c - 1 : 0;
        uint32_t leftOffset = c > 0 ? parent.child(c - 1) : offset;
        uint32_t rightOffset = c > 0 ? offset : parent.child(1);
        // The sibling may not have been read before: keys moved into the short page must be its.
        child(parentPage, c > 0 ? c - 1 : 1);
        Items left = readItems(view(store_->page(leftOffset)), itemSize_);
        Items right = readItems(view(store_->page(rightOffset)), itemSize_);
        const char* separator = parent.item(s);
        bool fromLeft = c > 0;
        Items& sibling = fromLeft ? left : right;
        if (sibling.size() > halfPage_) {
            Items both{itemSize_, {}, 0};
            both.bytes = left.bytes;
            both.append(left.lastChild, separator + kItemRecnoAt);
            both.bytes.insert(both.bytes.end(), right.bytes.begin(), right.bytes.end());
            int total = both.size();
            // The sibling gives one key: the new separator sits right next to the short page.
            int mid = fromLeft ? left.size() - 1 : left.size() + 1;
            if (mid < 0 || mid >= total)
                store_->damaged("page fill out of range at " + std::to_string(offset));
            writeItems(store_->writable(leftOffset), both, 0, mid, both.child(mid), maxKeys_, itemSize_);
            writeItems(store_->writable(rightOffset), both, mid + 1, total, right.lastChild, maxKeys_,
                       itemSize_);
            char* sep = view(store_->writable(parentOffset)).item(s);
            std::memcpy(sep + kItemRecnoAt, both.at(mid) + kItemRecnoAt, size_t(itemSize_) - kItemRecnoAt);
            return;
        }
        Items both{itemSize_, {}, 0};
        both.bytes = left.bytes;
        both.append(left.lastChild, separator + kItemRecnoAt);
        both.bytes.insert(both.bytes.end(), right.bytes.begin(), right.bytes.end());
        if (both.size() > maxKeys_)
            store_->damaged("page fill out of range at " + std::to_string(offset));
        // The right page keeps the merged keys: the parent item after the separator points to it.
        writeItems(store_->writable(rightOffset), both, 0, both.size(), right.lastChild, maxKeys_, itemSize_);
        removeItem(parentOffset, s);
        store_->release(leftOffset);
        path.pos[level - 1] = s;
    }
    // The root may be a branch left without keys: its only child becomes the root.
    View root = view(store_->page(path.page[0]));
    if (root.count() == 0 && !root.leaf()) {
        uint32_t child = root.child(0);
        store_->release(path.page[0]);
        store_->setRoot(child);
    }
}

}  // namespace host::db
