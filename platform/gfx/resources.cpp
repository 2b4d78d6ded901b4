#include "platform/gfx/resources.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

#include "platform/core/cp850.h"

namespace host {

namespace {

struct PictureSource {
    ResourceModule module;
    int id;
    const char* const* xpm;
};

#include "resources/pictures.inc"

// Decodes the XPM text our generator writes: one character per pixel, colours "#RRGGBB" or
// "None". A malformed picture decodes to nothing (and says so once), never to garbage.
std::shared_ptr<const Image> decodeXpm(const char* const* xpm, int id) {
    int w = 0, h = 0, colors = 0, cpp = 0;
    std::istringstream header(xpm[0]);
    if (!(header >> w >> h >> colors >> cpp) || w <= 0 || h <= 0 || colors <= 0 || cpp != 1) {
        std::fprintf(stderr, "vorovoz: picture %d is damaged\n", id);
        return nullptr;
    }
    std::uint32_t table[256] = {};
    for (int i = 1; i <= colors; ++i) {
        std::string_view line = xpm[i];
        auto key = (unsigned char)line[0];
        auto hash = line.find('#');
        unsigned rgb = 0;
        if (hash == std::string_view::npos) {
            table[key] = 0;  // None: transparent
            continue;
        }
        std::from_chars(line.data() + hash + 1, line.data() + line.size(), rgb, 16);
        table[key] = 0xFF000000u | rgb;
    }
    auto image = std::make_shared<Image>(w, h, 0);
    for (int row = 0; row < h; ++row) {
        std::string_view line = xpm[1 + colors + row];
        for (int x = 0; x < w && x < int(line.size()); ++x)
            image->pixels[std::size_t(row) * w + x] = table[(unsigned char)line[x]];
    }
    return image;
}

}  // namespace

std::optional<ResourceModule> resourceModuleForFile(std::string_view fileName) {
    if (fileName.find_first_not_of(' ') == std::string_view::npos)
        return ResourceModule::program;
    while (!fileName.empty() && fileName.back() == ' ')
        fileName.remove_suffix(1);
    if (cp850::lower(fileName) == "devavid.dll")
        return ResourceModule::library;
    return std::nullopt;
}

std::shared_ptr<const Image> findPicture(ResourceModule module, int id) {
    static std::mutex mutex;
    static std::map<std::pair<ResourceModule, int>, std::shared_ptr<const Image>> decoded;
    std::lock_guard lock(mutex);
    auto key = std::make_pair(module, id);
    if (auto it = decoded.find(key); it != decoded.end())
        return it->second;
    for (const auto& source : kPictures)
        if (source.module == module && source.id == id)
            return decoded[key] = decodeXpm(source.xpm, id);
    return nullptr;
}

}  // namespace host
