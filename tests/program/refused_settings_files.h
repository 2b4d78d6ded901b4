#pragma once
// Settings files the program refuses to read: what the user is told after the file's name, a link
// reached along a folder anyone may change, and what of a refused file must stay as it was.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/core/literal.h"

namespace refused_settings {

// The reasons the German boxes give, on the line after the file's name.
inline const std::string kLargerThanASettingsFile =
    "Die Datei ist größer als 1 MB; so groß ist keine Einstellungsdatei."_cp;
inline const std::string kMarkedAsAProgram =
    "Die Datei ist als Programm markiert (ausführbar oder mit den Rechten ihres Besitzers laufend); eine "
    "Einstellungsdatei ist kein Programm, und das Programm liest und beschreibt sie nicht."_cp;
inline const std::string kReachedAlongAnOpenFolder =
    "Die Datei wird über eine Verknüpfung erreicht, auf deren Weg ein Ordner liegt, den ein anderer "
    "Benutzer umbenennen oder ersetzen kann; das Programm folgt ihr nicht."_cp;

// Lays dir/VOROVOZ.INI as a link to offen/einkauf/vorovoz.ini holding text, along the folder offen
// that anyone may change.
inline void layLinkAlongAnOpenFolder(const std::string& dir, const std::string& text) {
    namespace fs = std::filesystem;
    fs::create_directories(dir + "/offen/einkauf");
    fs::permissions(dir + "/offen", fs::perms::all);
    std::ofstream(dir + "/offen/einkauf/vorovoz.ini", std::ios::binary) << text;
    fs::create_symlink("offen/einkauf/vorovoz.ini", dir + "/VOROVOZ.INI");
}

// The file's bytes and permission bits.
inline std::pair<std::string, std::filesystem::perms> fingerprintOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return {bytes, std::filesystem::status(file).permissions()};
}

}  // namespace refused_settings
