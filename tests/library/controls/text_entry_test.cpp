// What the single- and multi-line entries do alike at Init: they take the entry font unless the
// presentation parameters name a font first, and they leave the caller's parameters as they were.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "library/controls/vkMLE.h"
#include "library/controls/vkSLE.h"
#include "platform/threads/host_lock.h"

namespace {

using host::Value;

struct EntryCase {
    const char* name;
    std::function<std::shared_ptr<host::Window>(const Value& aPP)> make;
};

// The case's name where a test run prints its parameter, instead of the bytes of the callable.
void PrintTo(const EntryCase& entry, std::ostream* out) {
    *out << entry.name;
}

class TextEntryInitTest : public testing::TestWithParam<EntryCase> {
protected:
    host::HostLockGuard lock;
};

TEST_P(TextEntryInitTest, TakesTheEntryFontUnlessOneIsGivenAndLeavesTheCallersParametersAlone) {
    Value shared = Value::array({Value::array({host::kPPBackground, 7})});
    auto first = GetParam().make(shared);
    auto second = GetParam().make(shared);
    // One parameter array handed to several entries, as a form does for its controls, stays as the
    // caller made it.
    ASSERT_EQ(shared.array()->size(), 1u);
    EXPECT_EQ(first->fontCompoundName(), "8.Arial");
    EXPECT_EQ(second->fontCompoundName(), "8.Arial");
    EXPECT_EQ(second->presParams().array()->size(), 2u);

    Value ownFont = Value::array({Value::array({host::kPPFont, "10.Courier New"})});
    EXPECT_EQ(GetParam().make(ownFont)->fontCompoundName(), "10.Courier New");
    EXPECT_EQ(ownFont.array()->size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TextEntryInitTest,
    testing::Values(EntryCase{"SingleLine", [](const Value& pp) { return vkSLE::New({}, {}, {}, {}, pp); }},
                    EntryCase{"MultiLine", [](const Value& pp) { return vkMLE::New({}, {}, {}, {}, pp); }}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

}  // namespace
