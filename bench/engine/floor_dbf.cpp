/*
 * Turns offers into the raw bytes of a DBF table and back into checksums, with no library between.
 * writeHeader describes the fields from kLayout, while encodeRecord and recordHashOf work with
 * fixed places in the record. The three agree only by hand, so a changed width or order has to be
 * carried into each of them.
 */
#include "bench/engine/floor_dbf.h"

#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/db/dbf_format.h"

namespace offers::floor {

namespace dbf = host::db::dbf;

namespace {

struct FieldLayout {
    const char* name;
    char type;
    uint8_t width, decimals;
};
// The widths add up to 93; the delete flag in front makes the record's 94 bytes.
constexpr FieldLayout kLayout[kFields] = {
    {"ANFRNR", 'C', 6, 0}, {"MATNR", 'C', 10, 0}, {"LIEFNAME", 'C', 10, 0}, {"DATUM", 'D', 8, 0},
    {"PREIS", 'N', 9, 2},  {"MENGE", 'N', 10, 0}, {"BEM", 'C', 40, 0}};

// The value of a field's digits after its leading blanks (the engine writes numbers right-aligned).
int64_t digitsOf(const char* p, int width) {
    const char* end = p + width;
    while (p < end && *p == ' ')
        ++p;
    int64_t value = 0;
    for (; p < end; ++p)
        value = value * 10 + (*p - '0');
    return value;
}

}  // namespace

void writeHeader(char* out, uint32_t count) {
    std::memset(out, 0, kHeaderLength);
    out[dbf::kOffVersion] = char(dbf::kVersion);
    time_t now = std::time(nullptr);
    struct tm today {};
    localtime_r(&now, &today);
    // tm_year counts from 1900 and tm_mon from 0: May 2026 is stored as 126 and 5.
    out[dbf::kOffDate] = char(today.tm_year);
    out[dbf::kOffDate + 1] = char(today.tm_mon + 1);
    out[dbf::kOffDate + 2] = char(today.tm_mday);
    std::memcpy(out + dbf::kOffCount, &count, 4);
    uint16_t headerLength = kHeaderLength, recordLength = kRecordLength;
    std::memcpy(out + dbf::kOffHeaderLength, &headerLength, 2);
    std::memcpy(out + dbf::kOffRecordLength, &recordLength, 2);
    out[dbf::kOffLanguage] = char(dbf::kCodePage850);
    for (uint32_t f = 0; f < kFields; ++f) {
        char* d = out + dbf::kHeaderSize + f * dbf::kDescriptorSize;
        std::memcpy(d + dbf::kOffFieldName, kLayout[f].name, std::strlen(kLayout[f].name));
        d[dbf::kOffFieldType] = kLayout[f].type;
        d[dbf::kOffFieldWidth] = char(kLayout[f].width);
        d[dbf::kOffFieldDecimals] = char(kLayout[f].decimals);
    }
    out[kHeaderLength - 1] = dbf::kTerminator;
}

uint32_t recordCount(const char* header) {
    return dbf::get32(header + dbf::kOffCount);
}

// Fills the field from its right end: 42 in six places becomes four blanks and "42". Zero still
// gets its one digit, a value too wide loses its leading digits, and a negative one is not
// provided for.
void putNumber(char* out, int width, int64_t value) {
    int k = width - 1;
    do {
        out[k--] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && k >= 0);
    while (k >= 0)
        out[k--] = ' ';
}

void encodeRecord(const Offer& o, char* out) {
    char* p = out;
    *p++ = dbf::kLive;
    std::memcpy(p, o.anfrnr, kAnfrnrWidth), p += kAnfrnrWidth;
    std::memcpy(p, o.matnr, kMatnrWidth), p += kMatnrWidth;
    std::memcpy(p, o.liefname, kLiefnameWidth), p += kLiefnameWidth;
    putNumber(p, 8, o.datum()), p += 8;
    // N 9,2: six places, the point, two decimals, blanks in front.
    putNumber(p, 6, o.preisCents / 100);
    p[6] = '.';
    p[7] = char('0' + o.preisCents / 10 % 10);
    p[8] = char('0' + o.preisCents % 10);
    p += 9;
    putNumber(p, kMengeWidth, o.menge), p += kMengeWidth;
    std::memcpy(p, o.bem, kBemWidth);
}

// BEM goes fourth, out of its place in the record, because the engine's readRecord hashes in that
// order and the checksums must agree. The price begins at 35 with its point at 41, so "   123.45"
// gives 123 * 100 + 4 * 10 + 5 = 12345 cents.
uint64_t recordHashOf(const char* r) {
    return recordHash({{r + 1, 6},
                       {r + 7, 10},
                       {r + 17, 10},
                       {r + 54, 40},
                       int(digitsOf(r + 27, 8)),
                       digitsOf(r + 35, 6) * 100 + (r[42] - '0') * 10 + (r[43] - '0'),
                       digitsOf(r + kMengeAt, kMengeWidth)});
}

}  // namespace offers::floor
