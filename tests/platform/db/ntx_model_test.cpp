// The index against a model: random inserts, erases and seeks applied to both an NTX file and a
// std::set in the same order, compared after every round, reopening the file between rounds.

#include <gtest/gtest.h>

#include <random>

#include "ntx_test_support.h"
#include "platform/core/value.h"
#include "platform/db/key_encoding.h"
#include "platform/db/ntx_index.h"

namespace host::db::test {
namespace {

struct Config {
    const char* name;
    Collation collation;
    char type;
    int keyLength;
    int decimals;
    bool unique;
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
const Config kConfigs[] = {
    {"GermanText10", Collation::German, 'C', 10, 0, false},
    {"BytesText10", Collation::Bytes, 'C', 10, 0, false},
    {"GermanText4", Collation::German, 'C', 4, 0, false},
    {"GermanText40", Collation::German, 'C', 40, 0, false},
    {"BytesText40", Collation::Bytes, 'C', 40, 0, false},
    {"Numeric8", Collation::German, 'N', 8, 2, false},
    {"Date8", Collation::Bytes, 'D', 8, 0, false},
    {"UniqueText6", Collation::German, 'C', 6, 0, true},
};

// GoogleTest finds this by overload and prints the name in place of the struct's raw bytes.
void PrintTo(const Config& c, std::ostream* os) {
    *os << c.name;
}

// Draws keys, prefixes and the test's own dice from one generator, so the seed fixes the whole
// sequence. It keeps a reference to the config, which must outlive it.
class KeyMaker {
public:
    KeyMaker(const Config& config, uint32_t seed) : config_(config), random_(seed) {}

    std::string key() {
        switch (config_.type) {
            case 'N': {
                // Hundredths from -999.99 to 999.99: a draw of -12345 becomes -123.45.
                double n = std::uniform_int_distribution<int>(-99999, 99999)(random_) / 100.0;
                return encodeKey(Value(Number{n, 2}), 'N', config_.keyLength, config_.decimals);
            }
            case 'D': {
                // Only 401 days, so that keys repeat. The nine divisible by 50, such as 2450050,
                // are encoded as day 0.
                int day = std::uniform_int_distribution<int>(2450000, 2450400)(random_);
                return encodeKey(Value(Date{day % 50 == 0 ? 0 : day}), 'D', config_.keyLength, 0);
            }
            default: {
                // Few letters, umlauts among them, so that keys share prefixes and repeat.
                static const char kLetters[] = "AaBsS\x8E\x84\x99\x81\xE1\x82 z";
                int length = std::uniform_int_distribution<int>(1, std::min(config_.keyLength, 5))(random_);
                std::string k;
                // sizeof counts the terminating zero too: of 14 bytes the last letter has index
                // 12.
                for (int i = 0; i < length; ++i)
                    k += kLetters[std::uniform_int_distribution<int>(0, int(sizeof kLetters) - 2)(random_)];
                k.resize(size_t(config_.keyLength), ' ');
                return k;
            }
        }
    }

    std::string prefix(const std::string& key) {
        int n = std::uniform_int_distribution<int>(1, config_.keyLength)(random_);
        return key.substr(0, size_t(n));
    }

    std::mt19937& random() { return random_; }

private:
    const Config& config_;
    std::mt19937 random_;
};

class NtxModelTest : public NtxTest, public ::testing::WithParamInterface<Config> {};

// The first model entry whose key begins with the prefix, or is greater (soft).
std::optional<IndexEntry> modelSeek(const Model& model, const CollationTable& table,
                                    const std::string& prefix, bool soft) {
    // The model is in index order and only the prefix's length is compared, so the first match is
    // also the lowest entry among equal keys.
    for (const IndexEntry& e : model) {
        int c = table.compare(e.key.data(), prefix.data(), prefix.size());
        if (c == 0)
            return e;
        // Past the place where a match would stand: the soft seek takes this next greater entry,
        // the hard one finds nothing.
        if (c > 0)
            return soft ? std::optional<IndexEntry>(e) : std::nullopt;
    }
    return std::nullopt;
}

// Looks for the key alone, whatever its record number, and byte for byte rather than by collation.
bool modelHasKey(const Model& model, const std::string& key) {
    for (const IndexEntry& e : model)
        if (e.key == key)
            return true;
    return false;
}

TEST_P(NtxModelTest, AgreesWithModelAcrossReopens) {
    const Config& config = GetParam();
    const CollationTable& table = collationTable(config.collation);
    KeyMaker keys(config, 20240611);
    std::string file = path("model.ntx");
    auto index =
        NtxIndex::create(file, {"KEY", config.keyLength, config.decimals, config.unique, config.collation});
    Model model = makeModel(config.collation);
    uint32_t nextRecno = 1;
    // The same entries as the model, in a vector where a random one can be picked by position.
    std::vector<IndexEntry> present;

    for (int round = 0; round < 5; ++round) {
        // The last round removes more than it adds, so that pages merge and go to the free list.
        int insertShare = round == 4 ? 25 : 65;
        for (int op = 0; op < 1500; ++op) {
            int dice = std::uniform_int_distribution<int>(0, 99)(keys.random());
            // In the first four rounds 0 to 64 inserts, 65 to 94 erases and 95 to 99 seeks; in the
            // last the inserts end at 24. With nothing present it must insert, since the erase
            // branch draws from 0 to size - 1.
            if (dice < insertShare || present.empty()) {
                std::string key = keys.key();
                // Used up even when a unique index refuses the key, so no two entries share a
                // record number.
                uint32_t recno = nextRecno++;
                bool expected = !(config.unique && modelHasKey(model, key));
                ASSERT_EQ(index->insert(key, recno), expected) << "insert " << key;
                if (expected) {
                    model.insert({key, recno});
                    present.push_back({key, recno});
                }
            } else if (dice < 95) {
                size_t at = std::uniform_int_distribution<size_t>(0, present.size() - 1)(keys.random());
                IndexEntry e = present[at];
                // The last entry fills the gap, as the order of this vector doesn't matter.
                present[at] = present.back();
                present.pop_back();
                ASSERT_TRUE(index->erase(e.key, e.recno)) << "erase " << e.key << " " << e.recno;
                model.erase(e);
                ASSERT_FALSE(index->erase(e.key, e.recno)) << "erased twice";
            } else {
                std::string key = keys.key();
                std::string prefix = keys.prefix(key);
                for (bool soft : {false, true})
                    ASSERT_EQ(index->seek(prefix, soft), modelSeek(model, table, prefix, soft))
                        << "seek \"" << prefix << "\" soft " << soft;
            }
        }

        std::vector<IndexEntry> expected(model.begin(), model.end());
        ASSERT_EQ(index->check(), "") << "round " << round;
        ASSERT_EQ(walkForward(*index), expected) << "round " << round;
        std::vector<IndexEntry> backward(expected.rbegin(), expected.rend());
        ASSERT_EQ(walkBackward(*index), backward) << "round " << round;
        ASSERT_EQ(index->count(), expected.size());
        // Checks at most 40 positions, counted from 1: 2000 entries give a step of 51.
        for (size_t i = 0; i < expected.size(); i += 1 + expected.size() / 40)
            ASSERT_EQ(index->keyNo(expected[i]), i + 1) << "round " << round;
        // Record numbers start at 1, so an entry with record 0 isn't in the index and has position
        // 0.
        EXPECT_EQ(index->keyNo({expected.empty() ? std::string(config.keyLength, 'x') : expected[0].key, 0}),
                  0u);

        // The object is closed before the file is opened again, so the second walk can't be
        // answered from its cached pages.
        index->sync();
        index.reset();
        index = NtxIndex::open(file, false, config.collation);
        ASSERT_EQ(walkForward(*index), expected) << "after reopening, round " << round;
        EXPECT_EQ(index->keyExpression(), "KEY");
        EXPECT_EQ(index->keyLength(), config.keyLength);
        EXPECT_EQ(index->unique(), config.unique);
    }
}

INSTANTIATE_TEST_SUITE_P(Configurations, NtxModelTest, ::testing::ValuesIn(kConfigs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host::db::test
