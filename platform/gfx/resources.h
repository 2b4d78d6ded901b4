#pragma once
// Pictures by resource number, one table per binary as the runtime keeps them: the program's
// (tool-bar and button bitmaps, the about and splash pictures, window icons, the tool-bar cursor),
// the library's (its version-box picture) and the host's own (system icons, the logo face).
// The pictures are compiled in (made at build time by resources/make_pictures.py).

#include <memory>
#include <optional>
#include <string_view>

#include "platform/gfx/image.h"

namespace host {

enum class ResourceModule {
    program,  // the running program
    library,  // the class library (its file "Devavid.dll")
    system,   // the host: system icons 11-14, system pointer 1, the logo picture
};

// The module a resource file name names: "" (or only blanks) -> the running program;
// "Devavid.dll" in any case, without a directory -> the library; anything else -> nothing.
std::optional<ResourceModule> resourceModuleForFile(std::string_view fileName);

// The picture of a number in a module, or nullptr. Pictures live for the whole process; safe from
// any thread.
std::shared_ptr<const Image> findPicture(ResourceModule module, int id);

// Number of the logo picture in the system table (drawn for the letter "a" of the logo face).
inline constexpr int kLogoPicture = 9000;

}  // namespace host
