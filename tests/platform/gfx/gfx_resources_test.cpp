// Pictures by resource number: which file name reaches which table, and that every number the
// program and the library load is there with a usable picture.

#include <gtest/gtest.h>

#include <set>

#include "platform/gfx/resources.h"

namespace host {
namespace {

TEST(Resources, FileNamesSelectTheModule) {
    struct Case {
        const char* file;
        std::optional<ResourceModule> module;
    };
    // Blanks at the end and the case of letters don't matter, and a name of blanks alone counts as
    // empty, which means the program. A path is refused even when it ends in the right name, and
    // so is the name without its extension.
    const Case cases[] = {
        {"", ResourceModule::program},
        {"   ", ResourceModule::program},
        {"Devavid.dll", ResourceModule::library},
        {"DEVAVID.DLL", ResourceModule::library},
        {"devavid.dll ", ResourceModule::library},
        {"C:\\Programme\\Devavid.dll", std::nullopt},
        {"lib/Devavid.dll", std::nullopt},
        {"Devavid", std::nullopt},
        {"vorovoz.exe", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resourceModuleForFile(c.file), c.module) << '"' << c.file << '"';
}

TEST(Resources, EveryNumberTheBinariesLoadIsThere) {
    std::vector<int> program = {1,    210,  211,  212,  213,  214,  2002, 2006, 2007,
                                2009, 2010, 2011, 2012, 2017, 2018, 2019, 2020, 2021,
                                2024, 2038, 2041, 2066, 2067, 2069, 2101, 2102, 2500};
    for (int n = 2025; n <= 2036; ++n)
        program.push_back(n);
    for (int n : {2103, 2104, 2105, 2106, 2107, 2109, 2110, 2111, 2112, 2113, 2114, 2115})
        program.push_back(n);
    for (int n : program) {
        auto picture = findPicture(ResourceModule::program, n);
        // Stops the test at a number that is missing, since the checks below read through the
        // pointer.
        ASSERT_NE(picture, nullptr) << n;
        EXPECT_FALSE(picture->isNull()) << n;
        // One value for each pixel, no more and no fewer. The cast makes the product a std::size_t
        // before it is compared with size().
        EXPECT_EQ(picture->pixels.size(), std::size_t(picture->width) * picture->height) << n;
    }
    for (int n : {11, 12, 13, 14, 1, kLogoPicture})
        EXPECT_NE(findPicture(ResourceModule::system, n), nullptr) << n;
    EXPECT_NE(findPicture(ResourceModule::library, 2409), nullptr);
    // Numbers are looked up within one module: 2101 belongs to the program and 2409 to the
    // library, and asking the other module answers null.
    EXPECT_EQ(findPicture(ResourceModule::library, 2101), nullptr);
    EXPECT_EQ(findPicture(ResourceModule::program, 2409), nullptr);
    // A number with no picture answers null, so a caller has to check before it uses the result.
    EXPECT_EQ(findPicture(ResourceModule::program, 0), nullptr);
}

TEST(Resources, PicturesHaveTheirSizesAndAreNotBlank) {
    struct Case {
        ResourceModule module;
        int id;
        int width, height;
    };
    const Case cases[] = {
        {ResourceModule::program, 2034, 20, 20},   {ResourceModule::program, 2101, 120, 120},
        {ResourceModule::program, 2102, 320, 200}, {ResourceModule::program, 1, 32, 32},
        {ResourceModule::program, 2500, 32, 32},   {ResourceModule::library, 2409, 100, 100},
        {ResourceModule::system, 13, 32, 32},
    };
    for (const auto& c : cases) {
        auto p = findPicture(c.module, c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->width, c.width) << c.id;
        EXPECT_EQ(p->height, c.height) << c.id;
        // The distinct pixel values. A picture that came out blank would have just one, whatever
        // its size.
        std::set<std::uint32_t> colours(p->pixels.begin(), p->pixels.end());
        EXPECT_GE(colours.size(), 2u) << c.id;
    }
    // Icons and pointers are transparent around their shape.
    EXPECT_EQ(findPicture(ResourceModule::program, 2500)->pixelAt(31, 0) >> 24, 0u);
    // The same number answers the same decoded picture.
    EXPECT_EQ(findPicture(ResourceModule::program, 2101), findPicture(ResourceModule::program, 2101));
}

}  // namespace
}  // namespace host
