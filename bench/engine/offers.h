#pragma once
// The offers table every peer of the engine benchmark writes and reads. Record i is a pure function
// of the seed, the table size n and i, so that any process can name the keys of existing records
// without reading them, and every peer stores the same values.

#include <cstdint>
#include <string>
#include <string_view>

namespace offers {

// Field order and widths of the table (94 bytes a record with the delete flag).
inline constexpr int kAnfrnrWidth = 6;
inline constexpr int kMatnrWidth = 10;
inline constexpr int kLiefnameWidth = 10;
inline constexpr int kBemWidth = 40;
inline constexpr int kRecordLength = 94;
inline constexpr int kKeyLength = 16;
inline constexpr int kGroupDigits = 6;

struct Offer {
    char anfrnr[kAnfrnrWidth];
    char matnr[kMatnrWidth];
    char liefname[kLiefnameWidth];  // blank-padded
    int liefnameLength = 0;
    int year = 0, month = 0, day = 0;
    int64_t preisCents = 0;  // PREIS N 9,2 in cents
    int32_t menge = 0;       // MENGE N 10
    char bem[kBemWidth];     // blank-padded
    int bemLength = 0;

    int datum() const { return year * 10000 + month * 100 + day; }
    // MATNR+ANFRNR and LIEFNAME+ANFRNR, the two index keys.
    std::string matnrKey() const;
    std::string liefnameKey() const;
};

// A MATNR+ANFRNR key: what a seek for an existing record needs, without the rest of the record.
struct Key {
    char bytes[kKeyLength];
    std::string_view text() const { return {bytes, size_t(kKeyLength)}; }
    std::string_view matnr() const { return {bytes, size_t(kMatnrWidth)}; }
    std::string_view anfrnr() const { return {bytes + kMatnrWidth, size_t(kAnfrnrWidth)}; }
};

// Random streams: one per use, so that adding a use changes no other values.
enum class Stream : uint64_t {
    Group = 1,
    MatnrDigits,
    Supplier,
    Date,
    Price,
    Quantity,
    Remark,
    SupplierName,
    Seek,
    Prefix,
    Update,
    UpdateQuantity,
    Single,
    SingleQuantity,
    FirstCommit,
    FirstCommitQuantity,
};

// A 64-bit hash of (seed, i, stream): independent values for independent uses.
uint64_t mix(uint64_t seed, uint64_t i, Stream stream);

class Table {
public:
    Table(uint64_t seed, uint64_t n) : seed_(seed), n_(n), groups_(n / 16 ? n / 16 : 1) {}

    uint64_t seed() const { return seed_; }
    uint64_t size() const { return n_; }
    // The number of MATNR groups: about 16 records each.
    uint64_t groups() const { return groups_; }
    Offer offer(uint64_t i) const;
    // The MATNR+ANFRNR key of record i, as offer(i).matnrKey() without building the record.
    Key key(uint64_t i) const;
    // The record the j-th probe of a stream aims at: an existing one, 0 to n - 1.
    uint64_t probe(uint64_t j, Stream stream) const { return mix(seed_, j, stream) % n_; }
    // The j-th random MATNR group prefix, 6 digits.
    std::string groupPrefix(uint64_t j) const;
    // The j-th new MENGE of a stream.
    int32_t quantity(uint64_t j, Stream stream) const { return int32_t(mix(seed_, j, stream) % 100000); }

private:
    int supplier(uint64_t i) const;
    void anfrnr(uint64_t i, char* out) const;
    void matnr(uint64_t i, char* out) const;

    uint64_t seed_;
    uint64_t n_;
    uint64_t groups_;
};

// The checksum every peer folds over the records it reads: each record's values (text fields
// without trailing blanks), folded in the order read.
struct RecordValues {
    std::string_view anfrnr, matnr, liefname, bem;
    int datum = 0;
    int64_t preisCents = 0;
    int64_t menge = 0;
};
uint64_t recordHash(const RecordValues& values);
inline uint64_t fold(uint64_t sum, uint64_t hash) {
    return sum * 1099511628211ull + hash;
}
std::string_view trimRight(std::string_view text);

}  // namespace offers
