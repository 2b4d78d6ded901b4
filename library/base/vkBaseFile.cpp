/*
 * Cuts a held file name into its parts by searching the text alone. Init, Create and File set
 * cFile, and the part methods work out their answer from it afresh at each call. Name and
 * Extension build on FileName, while Path and Drive both test for a network name first, because
 * its server part takes the place of a drive letter.
 */
#include "library/base/vkBaseFile.h"
#include "platform/core/swap_setting.h"

namespace {

constexpr const char* kSeparators = "\\/";

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isNetworkName(const std::string& name) {
    return name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]);
}

// Position of the separator that ends a network name's server part, or npos.
size_t serverEnd(const std::string& name) {
    // Starts at 2 to pass over the two leading separators, so callers must have checked
    // isNetworkName.
    return name.find_first_of(kSeparators, 2);
}

}  // namespace

const host::Class& VKBASEFILE() {
    static const host::Class kClass("vkBaseFile");
    return kClass;
}

vkBaseFile::vkBaseFile(const host::Value& cName) {
    Init(cName);
}

const host::Class& vkBaseFile::classObject() const {
    return VKBASEFILE();
}

vkBaseFile& vkBaseFile::Init(const host::Value& cName) {
    cFile = cName.isText() ? cName.text() : std::string();
    return *this;
}

vkBaseFile& vkBaseFile::Create(const host::Value& cName) {
    if (cName.isText())
        cFile = cName.text();
    return *this;
}

std::string vkBaseFile::File(const host::Value& cName) {
    return host::swapSetting(cFile, !cName.isEmpty(), cName.text());
}

std::string vkBaseFile::FileName() const {
    size_t sep = cFile.find_last_of(kSeparators);
    return sep == std::string::npos ? cFile : cFile.substr(sep + 1);
}

std::string vkBaseFile::Name() const {
    std::string name = FileName();
    // The last point counts: "A.B.TXT" gives "A.B".
    size_t point = name.rfind('.');
    return point == std::string::npos ? name : name.substr(0, point);
}

std::string vkBaseFile::Extension() const {
    // Only the file name's own point counts: "C:\DATA.OLD\LISTE" has no extension.
    std::string name = FileName();
    size_t point = name.rfind('.');
    return point == std::string::npos ? std::string() : name.substr(point + 1);
}

std::string vkBaseFile::Path() const {
    size_t last = cFile.find_last_of(kSeparators);
    if (last == std::string::npos)
        return {};
    if (isNetworkName(cFile)) {
        size_t end = serverEnd(cFile);
        if (end == std::string::npos)
            return cFile.substr(0, last + 1);
        // For "\\SRV\DIR\A.TXT" the server ends at 5 and the last separator is at 9, so the 5
        // characters from 5 give "\DIR\".
        return cFile.substr(end, last - end + 1);
    }
    std::string path = cFile.substr(0, last + 1);
    size_t colon = path.find(':');
    // Without a colon the whole directory part stays; "C:\DATA\" loses its first two characters.
    return colon == std::string::npos ? path : path.substr(colon + 1);
}

std::string vkBaseFile::Drive() const {
    if (isNetworkName(cFile)) {
        size_t end = serverEnd(cFile);
        return end == std::string::npos ? std::string() : cFile.substr(0, end);
    }
    size_t colon = cFile.find(':');
    return colon == std::string::npos ? std::string() : cFile.substr(0, colon + 1);
}
