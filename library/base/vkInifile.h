#pragma once
// A settings file of "[" section "]" headers and key "=" value entries, held in memory as its lines.
//
// Lookups compare section names and keys in capitals; a key matches a line that is the key alone or
// begins with the key and "=", so WIDTH never finds WIDTHMAX=1024. A value is everything after the
// first "=", trailing blanks removed, so values may hold "=". Lines the class does not understand
// (comments, text before the first header) stay and are written back unchanged.
//
// Changes stay in memory until Write, which replaces the file as a whole: the old file stays intact
// until the new one is complete on disk, and a failure is reported through Write's result. Texts
// written into the lines never carry a line break (each carriage return or line feed becomes a
// blank), so no value can add a line or a section. Each object works on its own copy of the lines:
// the last Write wins. GUI thread, or one caller at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/base/vkBaseFile.h"
#include "platform/sys/files.h"

// The settings file to use for cFile: a name with a colon unchanged; an existing file under its
// own name (a bare name then prefixed with the current directory); else the first of the current,
// the Windows and the system directory (GETCURRENTDIR, GETWINDOWSDIR, GETSYSTEMDIR) that holds it;
// else cFile unchanged. "" for no name.
std::string GETINIFILE(const host::Value& cFile = {});

class vkInifile : public vkBaseFile {
public:
    // The most a settings file may hold. The program reads its settings file afresh for every
    // setting it looks up, and one holds a few dozen lines; a file larger than this is no settings
    // file, and reading it at every lookup would stop the program for seconds each time.
    static constexpr int64_t kMostBytes = 1 << 20;

    // Runs Init.
    explicit vkInifile(const host::Value& cName = {});

    const host::Class& classObject() const override;

    // Resolves the name with GETINIFILE and reads the file when it exists.
    vkInifile& Init(const host::Value& cName = {});
    // Reads the file again, under cName when that names an existing settings file (which becomes the
    // held name). *nLines receives the number of lines, or -1 when there was no file (the lines then
    // stay as they were). A file that cannot be read leaves no lines, after a box (message 14) that
    // names it and says why where the program refused it: a symbolic link is followed only where
    // nobody but the user could have laid it (the link and its folder the user's own, the folder
    // writable by nobody else, the folders on its way unchangeable by others), a file marked to run
    // as its owner, a file larger than kMostBytes (also one grown past it while it is read: no more
    // than one byte beyond is read), one holding control characters no settings file holds (a table,
    // an index, a log) and, in a folder others may change, one that is not the folder owner's (the
    // user's own only where the user may add files there: elsewhere it was moved in by another) are
    // not taken. The box comes once for a file and its reason in the whole process, until the file
    // has been read again.
    vkInifile& Read(const host::Value& cName = {}, int64_t* nLines = nullptr);
    // Writes all lines, each ended by carriage return and line feed, to cName (as given, not
    // resolved) or else the held name, in the encoding the file was read in (UTF-8 or code page
    // 850); a symbolic link is followed as Read follows it (its target written, the link kept), any
    // other link refused with the box that says why. The held file is not written while its last Read
    // refused it (a link another could have laid, too large, unreadable): its content, which the
    // lines do not hold, would be lost; the box of a file that cannot be created (message 15) says
    // so. *nResult receives the bytes written, or -1 when nothing was written (no name, a refused
    // file, or the file could not be replaced: the old file is then unchanged).
    vkInifile& Write(const host::Value& cName = {}, int64_t* nResult = nullptr);

    // The value of cKey in section cSection; see the class comment for the matching. Without a key:
    // an array of the section's lines. A missing section, entry or value gives xDefault when given
    // (unconverted), else "". cType "N", "D" or "L" converts a value found (or the "" of a missing
    // one when no default is given) to a number, a date from YYYYMMDD, or a logical ("" and "0" are
    // false). An empty section name gives "".
    host::Value GetEntry(const host::Value& cSection, const host::Value& cKey = {},
                         const host::Value& xDefault = {}, std::string_view cType = {}) const;
    // GetEntry without type; a non-blank text (each text of an array) not ending in a separator
    // gets "/" appended.
    host::Value GetPathEntry(const host::Value& cSection, const host::Value& cKey = {},
                             const host::Value& xDefault = {}) const;
    // {key, value} pairs of every line of the section: key in capitals, both without trailing blanks.
    host::Value GetSection(const host::Value& cSection) const;

    // Sets cKey (a text) or each entry line of an array to xValue in memory: a logical as "1"/"0",
    // a date as YYYYMMDD, a text as it is, anything else as ASSTRING gives it. A missing section is
    // appended after an empty line; a missing entry takes the place of the section's last line, which
    // moves down one line (so it lands before the blank line that ends a section the class added, and
    // before the last line of the file's last section), or goes right after the header of a section
    // without lines. Answers this object, or nullptr (nothing changed) when the section name is empty.
    vkInifile* SetEntry(const host::Value& cSection, const host::Value& xKey, const host::Value& xValue = {});
    // As SetEntry, but entries that exist (even empty ones) stay as they are.
    vkInifile* SetDefault(const host::Value& cSection, const host::Value& xKey,
                          const host::Value& xValue = {});

protected:
    std::vector<std::string> aLines;

private:
    struct Section {
        size_t header;  // index of the header line
        size_t end;     // index after its last line
    };

    std::optional<Section> findSection(const std::string& name) const;
    // Index of the entry of key (compared in capitals, not trimmed) in the section, or npos.
    size_t findEntry(const Section& section, std::string_view key) const;
    vkInifile* setEntries(const host::Value& cSection, const host::Value& xKey, const host::Value& xValue,
                          bool replace);
    void setLine(const std::string& sectionName, std::string_view key, const std::string& line, bool replace);
    // The lines as the file is to hold them: in UTF-8 again when it was read so.
    std::vector<std::string> fileLines() const;
    // Writes the lines to target as Write does, in place (where its folder takes no new file) only
    // into the file read, the one a read of target found (none: nothing was there); -1 after the
    // box that says why where nothing was written, else the bytes written.
    int64_t writeLines(const std::string& target, host::files::FileRead read);

    // A file read in UTF-8 is written back in UTF-8; each line read keeps its own bytes while it is
    // unchanged (a character code page 850 lacks included), also where two lines read alike in code
    // page 850. Beside aLines line for line while lUtf8; nothing for a line set or added since.
    bool lUtf8 = false;
    std::vector<std::optional<std::string>> linesRead;
    // The error code of the held file's last refused Read; 0 when it was read or not there.
    int readRefusal = 0;
    // The file the held name led to at the last Read, held open; none when nothing was there. Only
    // it is ever written in place.
    host::files::FileRead fileRead;
};

// The class object of vkInifile, made on the first call (after vkBaseFile's).
const host::Class& VKINIFILE();
