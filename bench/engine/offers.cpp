/*
 * Computes the offers table's records, keys and group prefixes from the seed and a number, and
 * hashes record values for the checksum. Random values start from mix with a stream per use, so
 * calls can come in any order and in any process. Supplier names are kept between calls and
 * refilled when the seed changes. key and offer both go through matnr and anfrnr, which keeps a
 * probed key equal to the stored one.
 */
#include "bench/engine/offers.h"

#include <cstdio>
#include <cstring>

#include "platform/core/dates.h"

namespace offers {

namespace {

uint64_t splitmix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Fills the field from the right with leading zeros and no terminator: 42 at width 6 becomes
// 000042. Digits beyond the width are dropped.
void digits(char* out, int width, uint64_t value) {
    for (int k = width - 1; k >= 0; --k, value /= 10)
        out[k] = char('0' + value % 10);
}

constexpr int kSuppliers = 2000;
constexpr uint64_t kAnfrnrRange = 1'000'000;

// Supplier names: 4-10 capital letters, a pure function of the seed and the supplier number.
struct SupplierNames {
    char name[kSuppliers][kLiefnameWidth];
    int length[kSuppliers];
    uint64_t seed = ~0ull;

    void fill(uint64_t forSeed) {
        if (seed == forSeed)
            return;
        seed = forSeed;
        for (int s = 0; s < kSuppliers; ++s) {
            uint64_t h = mix(forSeed, uint64_t(s), Stream::SupplierName);
            length[s] = 4 + int(h % 7);
            std::memset(name[s], ' ', kLiefnameWidth);
            for (int k = 0; k < length[s]; ++k) {
                // Hashed again before each letter, so the first letter does not reuse the value
                // that chose the length.
                h = splitmix(h);
                name[s][k] = char('A' + h % 26);
            }
        }
    }
};

SupplierNames& supplierNames(uint64_t seed) {
    static SupplierNames names;
    names.fill(seed);
    return names;
}

}  // namespace

uint64_t mix(uint64_t seed, uint64_t i, Stream stream) {
    // splitmix is a bijection, so under one seed and stream different i never give the same 64-bit
    // value; repeats come only from the callers' remainders.
    return splitmix(splitmix(seed ^ uint64_t(stream) * 0x632be59bd9b4e019ull) ^ i);
}

std::string Offer::matnrKey() const {
    return std::string(matnr, kMatnrWidth) + std::string(anfrnr, kAnfrnrWidth);
}

std::string Offer::liefnameKey() const {
    return std::string(liefname, kLiefnameWidth) + std::string(anfrnr, kAnfrnrWidth);
}

// ANFRNR repeats every 1,000,000 records; a record that far on takes another supplier and MATNR
// than the one it repeats, so both keys stay unique past a million records (the appends of g).
int Table::supplier(uint64_t i) const {
    int s = int(mix(seed_, i, Stream::Supplier) % kSuppliers);
    // The recursion compares with the earlier record's final supplier, itself possibly shifted. On
    // a match 1999 wraps to 0.
    if (i >= kAnfrnrRange && s == supplier(i - kAnfrnrRange))
        s = (s + 1) % kSuppliers;
    return s;
}

void Table::matnr(uint64_t i, char* out) const {
    digits(out, kGroupDigits, mix(seed_, i, Stream::Group) % groups_);
    uint64_t rest = mix(seed_, i, Stream::MatnrDigits) % 10000;
    if (i >= kAnfrnrRange) {
        char earlier[kMatnrWidth];
        matnr(i - kAnfrnrRange, earlier);
        digits(out + kGroupDigits, kMatnrWidth - kGroupDigits, rest);
        // The last four digits change only when the whole MATNR matches; 9999 then becomes 0000
        // and the group stays.
        if (std::memcmp(earlier, out, kMatnrWidth) == 0)
            rest = (rest + 1) % 10000;
    }
    digits(out + kGroupDigits, kMatnrWidth - kGroupDigits, rest);
}

void Table::anfrnr(uint64_t i, char* out) const {
    // 7919 shares no factor with 1,000,000, so each run of a million records takes every number
    // once: record 0 gets 123457, record 1 gets 131376.
    digits(out, kAnfrnrWidth, (i * 7919 + 123457) % kAnfrnrRange);
}

Key Table::key(uint64_t i) const {
    Key k;
    matnr(i, k.bytes);
    anfrnr(i, k.bytes + kMatnrWidth);
    return k;
}

Offer Table::offer(uint64_t i) const {
    Offer o;
    anfrnr(i, o.anfrnr);
    matnr(i, o.matnr);
    const SupplierNames& names = supplierNames(seed_);
    int s = supplier(i);
    std::memcpy(o.liefname, names.name[s], kLiefnameWidth);
    o.liefnameLength = names.length[s];
    static const host::Date first = host::makeDate(2000, 1, 1);
    // The + 1 counts both end dates, so the remainder can reach the last day.
    static const int days = host::makeDate(2025, 12, 31).julian - first.julian + 1;
    host::YearMonthDay ymd =
        host::toYearMonthDay(host::addDays(first, int(mix(seed_, i, Stream::Date) % days)));
    o.year = ymd.year;
    o.month = ymd.month;
    o.day = ymd.day;
    o.preisCents = int64_t(mix(seed_, i, Stream::Price) % 10'000'000);
    o.menge = int32_t(mix(seed_, i, Stream::Quantity) % 100'000);
    uint64_t h = mix(seed_, i, Stream::Remark);
    o.bemLength = int(h % (kBemWidth + 1));
    std::memset(o.bem, ' ', kBemWidth);
    for (int k = 0; k < o.bemLength; ++k) {
        h = splitmix(h);
        uint64_t c = h % 27;
        // A remark can end in blanks, so bemLength may exceed its trimmed length.
        o.bem[k] = c == 26 ? ' ' : char('a' + c);
    }
    return o;
}

// Uses the same remainder as matnr; groups are drawn at random, so a prefix may match no record.
std::string Table::groupPrefix(uint64_t j) const {
    char text[kGroupDigits];
    digits(text, kGroupDigits, mix(seed_, j, Stream::Prefix) % groups_);
    return std::string(text, kGroupDigits);
}

std::string_view trimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

uint64_t recordHash(const RecordValues& v) {
    uint64_t h = 14695981039346656037ull;
    auto bytes = [&](std::string_view text) {
        // Trimmed first, so padded and unpadded values hash alike.
        for (unsigned char c : trimRight(text))
            h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xff) * 1099511628211ull;  // a field boundary
    };
    bytes(v.anfrnr);
    bytes(v.matnr);
    bytes(v.liefname);
    bytes(v.bem);
    for (uint64_t n : {uint64_t(v.datum), uint64_t(v.preisCents), uint64_t(v.menge)})
        h = splitmix(h ^ n);
    return h;
}

}  // namespace offers
