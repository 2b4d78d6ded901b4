// The library's version and version box.

#include "library/application/version.h"

#include "library/application/vkAbout.h"

namespace {
constexpr const char* kMajor = "1";
// Holds a dot of its own, so joined to the major part by one more dot it reads "1.4.0".
constexpr const char* kMinor = "4.0";
constexpr const char* kProduct = "Devavid";
constexpr int kVersionBitmap = 2409;
}  // namespace

std::string VKVERSION(const host::Value& nPart) {
    // The type is tested first, so a call without an argument gets the whole version instead of a
    // part.
    if (!nPart.isNumber())
        return std::string(kMajor) + "." + kMinor;
    if (nPart.number() == 1)
        return kMajor;
    if (nPart.number() == 2)
        return kMinor;
    return "";
}

void VKVERSIONINFO() {
    const std::string cr = "\r";
    // Parts 1 and 2 joined here give the same "1.4.0" as a call without an argument.
    VKABOUTBOX(std::string(kProduct) + " Version Information", kProduct,
               "Version " + VKVERSION(1) + "." + VKVERSION(2),
               "Devavid application class library" + cr + "Devavid development team" + cr + "1999",
               "Application classes" + cr + "for the Devavid host runtime" + cr + "Windows 95 and Windows NT",
               kVersionBitmap, "Devavid.dll");
}
