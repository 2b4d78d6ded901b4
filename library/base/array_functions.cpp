/*
 * Deletes array elements in place and searches arrays for extreme numbers or texts. The searches
 * all go through findBest, which returns position, measure and number together, and each public
 * function picks out the part it needs. The text getters search for a position first and then read
 * the element there through textAt. Nothing is kept between calls.
 */
#include "library/base/array_functions.h"

#include <algorithm>

#include "platform/core/numbers.h"

namespace {

constexpr double kMinStart = 65000;

// The best element of a range: its position (0 for none) and its measure.
struct Best {
    int position = 0;
    // The value compared: a number itself, or the size of a text.
    double measure = 0;
    host::Number number;
};

enum class Kind { Number, Text };
enum class Direction { Larger, Smaller };

// Walks the range and keeps the first element whose measure beats the best so far strictly.
Best findBest(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd, Kind kind,
              Direction direction) {
    Best best;
    // The starting measure doubles as the result when nothing beats it, so {-5, -2} gives AMAX 0
    // with position 0.
    best.measure = direction == Direction::Larger ? 0 : kMinStart;
    best.number = host::Number{best.measure, 0};
    if (!aArray.isArray() || !aArray.array())
        return best;
    const host::Array& items = *aArray.array();
    int length = int(items.size());
    // Clamping both ends keeps pos - 1 inside the array; a start past the end skips the loop.
    int end = nEnd.isNumber() ? std::min(host::truncToInt(nEnd.number()), length) : length;
    int start = nStart.isNumber() ? std::max(host::truncToInt(nStart.number()), 1) : 1;
    for (int pos = start; pos <= end; ++pos) {
        const host::Value& item = items[std::size_t(pos - 1)];
        if (kind == Kind::Number ? !item.isNumber() : !item.isText())
            continue;
        double measure = kind == Kind::Number ? item.number() : double(item.text().size());
        // Strict comparison keeps the first of equals: searching {3, 7, 7} for the larger stops
        // updating at position 2.
        bool better = direction == Direction::Larger ? measure > best.measure : measure < best.measure;
        if (better) {
            best.position = pos;
            best.measure = measure;
            if (kind == Kind::Number)
                best.number = item.numberWithDecimals();
        }
    }
    return best;
}

// Needs a position that findBest gave for the same array: a nonzero one proves that the array
// exists and the element is a text.
std::string textAt(const host::Value& aArray, int position) {
    return position ? (*aArray.array())[std::size_t(position - 1)].text() : std::string();
}

}  // namespace

host::Value ADELEX(const host::Value& aArray, const host::Value& nPos) {
    if (!aArray.isArray() || !aArray.array() || !nPos.isNumber())
        return aArray;
    host::Array& items = *aArray.array();
    int pos = host::truncToInt(nPos.number());
    // Erasing outside the array would be undefined, so the range is checked first. Position 2 in
    // {a, b, c} erases index 1 and leaves {a, c}.
    if (pos >= 1 && pos <= int(items.size()))
        items.erase(items.begin() + (pos - 1));
    return aArray;
}

host::Number AMAX(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return findBest(aArray, nStart, nEnd, Kind::Number, Direction::Larger).number;
}

host::Number AMIN(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return findBest(aArray, nStart, nEnd, Kind::Number, Direction::Smaller).number;
}

int AMAXN(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return findBest(aArray, nStart, nEnd, Kind::Number, Direction::Larger).position;
}

int AMINN(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return findBest(aArray, nStart, nEnd, Kind::Number, Direction::Smaller).position;
}

std::string AMAXSTR(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return textAt(aArray, AMAXSTRN(aArray, nStart, nEnd));
}

std::string AMINSTR(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return textAt(aArray, AMINSTRN(aArray, nStart, nEnd));
}

int AMAXSTRLEN(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    Best best = findBest(aArray, nStart, nEnd, Kind::Text, Direction::Larger);
    return best.position ? int(best.measure) : 0;
}

int AMINSTRLEN(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    Best best = findBest(aArray, nStart, nEnd, Kind::Text, Direction::Smaller);
    // Without a match the measure is still 65000, so the position decides whether there is a
    // length to return.
    return best.position ? int(best.measure) : 0;
}

int AMAXSTRN(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return findBest(aArray, nStart, nEnd, Kind::Text, Direction::Larger).position;
}

int AMINSTRN(const host::Value& aArray, const host::Value& nStart, const host::Value& nEnd) {
    return findBest(aArray, nStart, nEnd, Kind::Text, Direction::Smaller).position;
}
