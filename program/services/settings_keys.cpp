/*
 * Looks settings up in a freshly loaded file, handing each key's own default to the lookup. A
 * switch missing there follows its default: SOUND counts as on, MAXIMAL as off.
 */
#include "program/services/settings_keys.h"

#include "library/base/vkInifile.h"

namespace vorovoz::ini {

std::string read(const Key& key) {
    vkInifile file(kFileName);
    file.Read();
    return file.GetEntry(key.section, key.name, key.defaultValue).text();
}

std::string readDataDirectory() {
    vkInifile file(kFileName);
    file.Read();
    return file.GetPathEntry(kDataDirectory.section, kDataDirectory.name, kDataDirectory.defaultValue).text();
}

bool isOn(const std::string& value) {
    return value == "ON";
}

bool switchOn(const Key& key) {
    return isOn(read(key));
}

}  // namespace vorovoz::ini
