/*
 * Finds compiled-in pictures by module and number, and maps a resource file name to its module. A
 * picture is copied from its table into an Image on the first request and kept in a map, so later
 * requests share that object.
 */
#include "platform/gfx/resources.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/cp850.h"

namespace host {

namespace {

struct PictureSource {
    ResourceModule module;
    int id;
    int width;
    int height;
    const std::uint32_t* pixels;  // ARGB, rows top down
};

#include "resources/pictures.inc"

// The Image decides how many pixels are copied, so the table must hold at least that many for its
// width and height.
std::shared_ptr<const Image> makeImage(const PictureSource& source) {
    auto image = std::make_shared<Image>(source.width, source.height, 0);
    std::copy(source.pixels, source.pixels + image->pixels.size(), image->pixels.begin());
    return image;
}

}  // namespace

std::optional<ResourceModule> resourceModuleForFile(std::string_view fileName) {
    if (fileName.find_first_not_of(' ') == std::string_view::npos)
        return ResourceModule::program;
    // Only trailing blanks are dropped; a leading one prevents the match.
    while (!fileName.empty() && fileName.back() == ' ')
        fileName.remove_suffix(1);
    if (cp850::lower(fileName) == "devavid.dll")
        return ResourceModule::library;
    return std::nullopt;
}

std::shared_ptr<const Image> findPicture(ResourceModule module, int id) {
    static std::mutex mutex;
    static std::map<std::pair<ResourceModule, int>, std::shared_ptr<const Image>> decoded;
    // Held through search and copy, so two threads cannot both build the same picture.
    std::lock_guard lock(mutex);
    auto key = std::make_pair(module, id);
    if (auto it = decoded.find(key); it != decoded.end())
        return it->second;
    for (const auto& source : kPictures)
        if (source.module == module && source.id == id)
            return decoded[key] = makeImage(source);
    return nullptr;
}

}  // namespace host
