#include "library/base/vkInifile.h"

#include <algorithm>
#include <cerrno>
#include <map>

#include "library/base/conversions.h"
#include "library/base/file_messages.h"
#include "library/base/messages.h"
#include "library/base/windows_api.h"
#include "platform/core/cp850.h"
#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/core/numbers.h"
#include "platform/core/text.h"
#include "platform/sys/file_names.h"
#include "platform/sys/files.h"
#include "platform/sys/folder_trust.h"

namespace {

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// A text that becomes (part of) a line of the file: a line break in it would start a new line,
// possibly a new section, when the file is read again.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Whether the lines are UTF-8 with at least one character beyond ASCII: a settings file written with
// a Linux editor. A code page 850 file with umlauts is never that, as its upper-half bytes stand
// alone where UTF-8 needs a lead byte and its continuation bytes.
bool isUtf8BeyondAscii(const std::vector<std::string>& lines) {
    bool beyond = false;
    for (const std::string& line : lines)
        for (std::size_t i = 0; i < line.size();) {
            auto byte = static_cast<unsigned char>(line[i]);
            int follow = byte < 0x80                    ? 0
                         : byte >= 0xC2 && byte <= 0xDF ? 1
                         : byte >= 0xE0 && byte <= 0xEF ? 2
                         : byte >= 0xF0 && byte <= 0xF4 ? 3
                                                        : -1;
            if (follow < 0 || i + std::size_t(follow) >= line.size() + (follow == 0))
                return false;
            for (int k = 1; k <= follow; ++k)
                if ((static_cast<unsigned char>(line[i + std::size_t(k)]) & 0xC0) != 0x80)
                    return false;
            beyond = beyond || follow > 0;
            i += std::size_t(follow) + 1;
        }
    return beyond;
}

std::string sectionName(const host::Value& cSection) {
    return host::text::trim(oneLine(cSection.text()));
}

std::string valueText(const host::Value& xValue) {
    if (xValue.isLogical())
        return xValue.logical() ? "1" : "0";
    if (xValue.isDate())
        return host::dtos(xValue.date());
    if (xValue.isText())
        return xValue.text();
    return ASSTRING(xValue);
}

// Everything after the first "=", trailing blanks removed; "" for a line without "=".
std::string entryValue(const std::string& line) {
    size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : host::text::trimRight(line.substr(eq + 1));
}

std::string keyOf(const std::string& line) {
    return line.substr(0, line.find('='));
}

std::string tooLargeReason() {
    return isGermanLanguage() ? "Die Datei ist größer als 1 MB; so groß ist keine Einstellungsdatei."_cp
                              : "The file is larger than 1 MB; no settings file is that large.";
}

std::string withSeparator(const std::string& path) {
    if (!path.empty() && host::files::isSeparator(path.back()))
        return path;
    return path + "/";
}

std::string readRefusalReason(int code) {
    return code == EFBIG ? tooLargeReason() : fileRefusalReason(code);
}

// Why a file the program could not read is not written either: its content, unknown to the program,
// would be replaced by the few lines it set. A link not followed, a program laid there and a file
// another may have put in its folder are told as at the read, which says that the program neither
// reads nor writes them.
std::string writeRefusalReason(int code) {
    if (code == ELOOP || code == ENOLINK || code == ENOEXEC || code == EILSEQ ||
        code == host::files::kLaidByAnother)
        return fileRefusalReason(code);
    const std::string notWritten = isGermanLanguage()
                                       ? "Sie ist nicht gelesen worden und wird nicht überschrieben."_cp
                                       : "It has not been read and is not overwritten.";
    const std::string reason = readRefusalReason(code);
    return reason.empty() ? notWritten : reason + " " + notWritten;
}

// The refusal last told for each settings file, until the file is read again. The program reads its
// settings file afresh for every setting it looks up, twice at each reader: a refused file would
// otherwise bring the same box fourteen times at one start and again at every window opened.
std::map<std::string, int>& refusalsTold() {
    static std::map<std::string, int> told;
    return told;
}

// Whether the lines hold a character no settings file holds: a control character other than a tab,
// a form feed or the end-of-text mark of old editors. A table, an index or a log holds such bytes
// (a member may have put one at the settings file's name): it is no settings file, and a save would
// put the few lines the program set in place of its content.
bool holdsNoText(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        for (char c : line) {
            auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 && c != '\t' && c != '\r' && c != '\f' && byte != 0x1A)
                return true;
        }
    return false;
}

// Tells that the file is refused for code, unless that refusal of the file has been told since it
// was last read.
void tellRefusal(const std::string& name, int code) {
    auto [told, first] = refusalsTold().try_emplace(name, code);
    if (first || told->second != code)
        tellFileFailure(14, name, readRefusalReason(code));
    told->second = code;
}

// The file's lines: each without its line end (a line feed, and a carriage return before it) and
// trailing blanks, as AFILEREAD gives them; a last line without a line end is a line all the same.
std::vector<std::string> linesOf(std::string_view content) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < content.size();) {
        size_t end = std::min(content.find('\n', start), content.size());
        std::string_view line = content.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(host::text::trimRight(line));
        start = end + 1;
    }
    return lines;
}

// The file's lines, or none after a box that tells why, unless that refusal of the file has been
// told since it was last read (*refusal then receives the error code). Opened once, checked there
// (a link only where nobody but the user could have laid it, a regular file no larger than a
// settings file may be, one that may be taken from its folder) and read through that open file, so
// that a name changed meanwhile leads nowhere else; that file stays held in *read, the only one a
// save may write in place.
std::vector<std::string> readLines(const std::string& name, int* refusal, host::files::FileRead* read) {
    int handle = host::files::openOwn(name, vkInifile::kMostBytes);
    if (handle < 0) {
        *refusal = host::files::lastError();
        tellRefusal(name, *refusal);
        return {};
    }
    *read = host::files::FileRead::of(handle);
    // Its size was checked at the open, but another program may make it grow before the read ends:
    // one byte beyond the most a settings file holds tells that, however far the end has moved.
    const std::string content = host::files::readString(handle, vkInifile::kMostBytes + 1);
    int code = host::files::lastError();
    host::files::close(handle);
    if (code == 0 && int64_t(content.size()) > vkInifile::kMostBytes)
        code = EFBIG;
    std::vector<std::string> lines = code == 0 ? linesOf(content) : std::vector<std::string>();
    if (code == 0 && holdsNoText(lines))
        code = EILSEQ;
    if (code != 0) {
        *refusal = code;
        *read = {};
        tellRefusal(name, *refusal);
        return {};
    }
    *refusal = 0;
    refusalsTold().erase(name);
    return lines;
}

}  // namespace

std::string GETINIFILE(const host::Value& cFile) {
    if (!cFile.isText() || cFile.isEmpty())
        return {};
    const std::string& name = cFile.text();
    if (name.find(':') != std::string::npos)
        return name;
    if (host::files::exists(name))
        return name.find_first_of("\\/") == std::string::npos ? GETCURRENTDIR() + name : name;
    for (const std::string& dir : {GETCURRENTDIR(), GETWINDOWSDIR(), GETSYSTEMDIR()}) {
        // A directory the system cannot tell is no place to look, not the root.
        if (!dir.empty() && host::files::exists(dir + name))
            return dir + name;
    }
    return name;
}

const host::Class& VKINIFILE() {
    static const host::Class kClass("vkInifile", {&VKBASEFILE()});
    return kClass;
}

vkInifile::vkInifile(const host::Value& cName) {
    Init(cName);
}

const host::Class& vkInifile::classObject() const {
    return VKINIFILE();
}

vkInifile& vkInifile::Init(const host::Value& cName) {
    std::string resolved = GETINIFILE(cName);
    vkBaseFile::Init(resolved);
    aLines.clear();
    lUtf8 = false;
    linesRead.clear();
    readRefusal = 0;
    if (!resolved.empty() && host::files::exists(resolved))
        Read();
    return *this;
}

vkInifile& vkInifile::Read(const host::Value& cName, int64_t* nLines) {
    if (cName.isText() && !isBlank(cName.text())) {
        std::string resolved = GETINIFILE(cName);
        if (host::files::exists(resolved))
            File(resolved);
    }
    fileRead = {};
    if (isBlank(cFile) || !host::files::exists(cFile)) {
        readRefusal = 0;  // no content to lose
        if (nLines)
            *nLines = -1;
        return *this;
    }
    aLines = readLines(cFile, &readRefusal, &fileRead);
    // Entries are code page 850 like every text inside; a file in UTF-8 is taken as such, so that a
    // path with an umlaut names the directory it names on the disk.
    lUtf8 = isUtf8BeyondAscii(aLines);
    linesRead.clear();
    if (lUtf8)
        for (std::string& line : aLines) {
            linesRead.emplace_back(std::move(line));
            line = host::cp850::fromUtf8(*linesRead.back());
        }
    if (nLines)
        *nLines = int64_t(aLines.size());
    return *this;
}

vkInifile& vkInifile::Write(const host::Value& cName, int64_t* nResult) {
    std::string target = cName.isText() && !isBlank(cName.text()) ? cName.text() : cFile;
    int64_t result = -1;
    if (readRefusal != 0 && target == cFile)
        tellFileFailure(15, target, writeRefusalReason(readRefusal));
    else if (!isBlank(target))
        result = writeLines(target, target == cFile ? fileRead : host::files::FileRead());
    if (nResult)
        *nResult = result;
    return *this;
}

int64_t vkInifile::writeLines(const std::string& target, host::files::FileRead read) {
    std::string content;
    for (std::string line : fileLines()) {
        if (line.empty() || line.back() != '\n')
            line += "\r\n";
        content += line;
    }
    if (!host::files::writeWhole(target, content, read)) {
        tellFileFailure(15, target, fileRefusalReason(host::files::lastError()));
        return -1;
    }
    // The file written is the one the held name leads to now.
    if (target == cFile)
        fileRead = read;
    return int64_t(content.size());
}

std::vector<std::string> vkInifile::fileLines() const {
    if (!lUtf8)
        return aLines;
    std::vector<std::string> lines;
    lines.reserve(aLines.size());
    for (size_t i = 0; i < aLines.size(); ++i)
        lines.push_back(linesRead[i] ? *linesRead[i] : host::cp850::toUtf8(aLines[i]));
    return lines;
}

std::optional<vkInifile::Section> vkInifile::findSection(const std::string& name) const {
    const std::string header = "[" + host::cp850::upper(name) + "]";
    for (size_t i = 0; i < aLines.size(); ++i) {
        if (host::cp850::upper(aLines[i]) != header)
            continue;
        size_t end = i + 1;
        while (end < aLines.size() && !aLines[end].starts_with('['))
            ++end;
        return Section{i, end};
    }
    return std::nullopt;
}

size_t vkInifile::findEntry(const Section& section, std::string_view key) const {
    const std::string wanted = host::cp850::upper(key);
    for (size_t i = section.header + 1; i < section.end; ++i) {
        std::string line = host::cp850::upper(aLines[i]);
        if (line == wanted ||
            (line.starts_with(wanted) && line.size() > wanted.size() && line[wanted.size()] == '='))
            return i;
    }
    return std::string::npos;
}

host::Value vkInifile::GetEntry(const host::Value& cSection, const host::Value& cKey,
                                const host::Value& xDefault, std::string_view cType) const {
    const std::string name = sectionName(cSection);
    if (name.empty())
        return "";
    auto section = findSection(name);
    if (!section || section->header + 1 == aLines.size())
        return xDefault.isNil() ? host::Value("") : xDefault;
    if (!cKey.isText() || cKey.isEmpty()) {
        host::Array lines;
        for (size_t i = section->header + 1; i < section->end; ++i)
            lines.emplace_back(host::text::trimRight(aLines[i]));
        return host::Value::array(std::move(lines));
    }
    size_t entry = findEntry(*section, oneLine(cKey.text()));
    std::string value = entry == std::string::npos ? std::string() : entryValue(aLines[entry]);
    if (value.empty() && !xDefault.isNil())
        return xDefault;
    if (cType == "N")
        return host::Value(host::val(value));
    if (cType == "D")
        return host::Value(host::dateFromDtos(value));
    if (cType == "L")
        return host::Value(!value.empty() && value != "0");
    return host::Value(value);
}

host::Value vkInifile::GetPathEntry(const host::Value& cSection, const host::Value& cKey,
                                    const host::Value& xDefault) const {
    host::Value result = GetEntry(cSection, cKey, xDefault);
    if (result.isText())
        return isBlank(result.text()) ? result : host::Value(withSeparator(result.text()));
    if (result.isArray() && result.array()) {
        // A new array: a default array belongs to the caller and stays as it was.
        host::Array paths;
        for (const host::Value& item : *result.array())
            paths.push_back(item.isText() ? host::Value(withSeparator(item.text())) : item);
        return host::Value::array(std::move(paths));
    }
    return result;
}

host::Value vkInifile::GetSection(const host::Value& cSection) const {
    host::Array pairs;
    const std::string name = sectionName(cSection);
    auto section = name.empty() ? std::nullopt : findSection(name);
    if (!section || section->header + 1 == aLines.size())
        return host::Value::array(std::move(pairs));
    for (size_t i = section->header + 1; i < section->end; ++i) {
        const std::string& line = aLines[i];
        std::string key = host::cp850::upper(host::text::trimRight(keyOf(line)));
        pairs.push_back(host::Value::array({key, entryValue(line)}));
    }
    return host::Value::array(std::move(pairs));
}

vkInifile* vkInifile::SetEntry(const host::Value& cSection, const host::Value& xKey,
                               const host::Value& xValue) {
    return setEntries(cSection, xKey, xValue, true);
}

vkInifile* vkInifile::SetDefault(const host::Value& cSection, const host::Value& xKey,
                                 const host::Value& xValue) {
    return setEntries(cSection, xKey, xValue, false);
}

vkInifile* vkInifile::setEntries(const host::Value& cSection, const host::Value& xKey,
                                 const host::Value& xValue, bool replace) {
    const std::string name = sectionName(cSection);
    if (name.empty())
        return nullptr;
    const std::string value = oneLine(valueText(xValue));
    if (!findSection(name)) {
        aLines.emplace_back();
        aLines.push_back("[" + host::cp850::upper(name) + "]");
        if (xKey.isText()) {
            aLines.push_back(oneLine(xKey.text()) + "=" + value);
        } else if (xKey.isArray() && xKey.array()) {
            for (const host::Value& item : *xKey.array())
                aLines.push_back(oneLine(item.text()));
        }
        if (lUtf8)
            linesRead.resize(aLines.size());
        return this;
    }
    if (xKey.isText()) {
        std::string key = oneLine(xKey.text());
        setLine(name, key, key + "=" + value, replace);
    } else if (xKey.isArray() && xKey.array()) {
        for (const host::Value& item : *xKey.array()) {
            std::string line = oneLine(item.text());
            setLine(name, keyOf(line), line, replace);
        }
    }
    return this;
}

void vkInifile::setLine(const std::string& sectionName, std::string_view key, const std::string& line,
                        bool replace) {
    Section section = *findSection(sectionName);
    size_t entry = findEntry(section, key);
    if (entry != std::string::npos) {
        if (replace) {
            aLines[entry] = line;
            if (lUtf8)
                linesRead[entry].reset();
        }
        return;
    }
    // The new entry takes the place of the section's last line, so it lands before the blank line
    // that ends a section the class added.
    size_t at = section.end == section.header + 1 ? section.header + 1 : section.end - 1;
    aLines.insert(aLines.begin() + std::ptrdiff_t(at), line);
    if (lUtf8)
        linesRead.insert(linesRead.begin() + std::ptrdiff_t(at), std::nullopt);
}
