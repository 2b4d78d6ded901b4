#pragma once
// A set of record numbers: a work area's record locks (a table opened exclusively keeps every lock up
// to its close, often many thousands), a table's staged records and the sole opener's held records.
// A few members are kept in the set itself, sorted; past those, one bit a record. Asking costs one
// load from a small array, adding and taking out touch one word, and the members come out ascending
// without a sort.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace host::db {

class RecordSet {
public:
    // Members kept in the set itself before it takes words: a form's save locks and stages one
    // record, a few at most, and words reaching a record near the end of a large table are pages a
    // fresh process must fault in (three sets, each up to a hundred kilobytes at a million records).
    static constexpr size_t kInline = 8;

    bool contains(uint32_t recno) const {
        if (!words_) {
            for (size_t i = 0; i < count_; ++i)
                if (few_[i] == recno)
                    return true;
            return false;
        }
        size_t w = recno / 64;
        return w < size_ && (words_[w] >> (recno % 64) & 1) != 0;
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Answers whether the record was not in the set.
    bool insert(uint32_t recno) {
        if (!words_) {
            uint32_t* end = few_ + count_;
            uint32_t* at = std::lower_bound(few_, end, recno);
            if (at != end && *at == recno)
                return false;
            if (count_ < kInline) {
                std::move_backward(at, end, end + 1);
                *at = recno;
                ++count_;
                return true;
            }
            toWords(recno);
        }
        size_t w = recno / 64;
        if (w >= size_)
            grow(std::max(w + 1, size_ * 2));
        uint64_t bit = uint64_t(1) << (recno % 64);
        if (words_[w] & bit)
            return false;
        words_[w] |= bit;
        ++count_;
        lowest_ = std::min(lowest_, w);
        highest_ = std::max(highest_, w + 1);
        return true;
    }
    void erase(uint32_t recno) {
        if (!words_) {
            uint32_t* end = few_ + count_;
            uint32_t* at = std::lower_bound(few_, end, recno);
            if (at != end && *at == recno) {
                std::move(at + 1, end, at);
                --count_;
            }
            return;
        }
        size_t w = recno / 64;
        uint64_t bit = uint64_t(1) << (recno % 64);
        if (w < size_ && (words_[w] & bit)) {
            words_[w] &= ~bit;
            // The last one out: a later walk need not pass the words it once spanned.
            if (--count_ == 0) {
                lowest_ = SIZE_MAX;
                highest_ = 0;
            }
        }
    }
    // Keeps the memory: the next unit or lock fills the same words again.
    void clear() {
        if (words_ && lowest_ < highest_)
            std::fill(words_ + lowest_, words_ + highest_, 0);
        count_ = 0;
        lowest_ = SIZE_MAX;
        highest_ = 0;
    }

    // Calls f(recno) for every member, ascending.
    template <class F>
    void forEach(F f) const {
        if (!words_) {
            for (size_t i = 0; i < count_; ++i)
                f(few_[i]);
            return;
        }
        for (size_t w = lowest_; w < highest_ && w < size_; ++w)
            for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
                f(uint32_t(w * 64 + size_t(std::countr_zero(bits))));
    }
    std::vector<uint32_t> ascending() const {
        std::vector<uint32_t> all;
        all.reserve(count_);
        forEach([&](uint32_t r) { all.push_back(r); });
        return all;
    }

    RecordSet() = default;
    RecordSet(const RecordSet& other);
    RecordSet& operator=(const RecordSet& other);
    RecordSet(RecordSet&& other) noexcept { swap(other); }
    RecordSet& operator=(RecordSet&& other) noexcept {
        RecordSet gone(std::move(*this));
        swap(other);
        return *this;
    }
    ~RecordSet();

private:
    // Takes `size` words, all zero, and keeps the members.
    void grow(size_t size);
    // The members kept in the set itself move to words reaching them and `recno`, about to join them.
    void toWords(uint32_t recno);
    void swap(RecordSet& other) noexcept {
        std::swap(few_, other.few_);
        std::swap(words_, other.words_);
        std::swap(size_, other.size_);
        std::swap(count_, other.count_);
        std::swap(lowest_, other.lowest_);
        std::swap(highest_, other.highest_);
    }

    // The members while there are no words, ascending: the first count_ of them.
    uint32_t few_[kInline] = {};
    // A record near the end of a large table makes the words reach that far when they are taken: at
    // a million records a hundred kilobytes. Such words come straight from the kernel, whose pages
    // read as zero and cost a page fault only where a member is written, instead of every page
    // cleared at once. Once taken they stay to the set's end, its clears included.
    uint64_t* words_ = nullptr;
    size_t size_ = 0;
    size_t count_ = 0;
    // The words that may hold members: a walk and a clear need not pass the whole table's range.
    size_t lowest_ = SIZE_MAX;
    size_t highest_ = 0;
};

}  // namespace host::db
