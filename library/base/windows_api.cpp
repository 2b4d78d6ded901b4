/*
 * Offers Windows-style API calls on top of the host platform modules. Window, drawing and colour
 * calls go to host::window_hooks, directory and file calls to host::dirs and host::files, and
 * module handles are small fixed numbers rather than addresses. Points and rectangles travel as
 * byte strings of 32-bit integers, so array values are packed by the ARRAYTO functions and
 * unpacked before a hook sees them. The one shared state is the open flag set by OPENAPI and
 * cleared by __CLOSEAPI; it governs only what USER32, GDI32 and KERNEL32 answer.
 */
#include "library/base/windows_api.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/core/cp850.h"
#include "platform/core/numbers.h"
#include "platform/sys/directories.h"
#include "platform/sys/file_names.h"
#include "platform/sys/files.h"
#include "platform/sys/modules.h"
#include "platform/sys/window_hooks.h"

namespace hooks = host::window_hooks;

namespace {

constexpr long kUser32 = 3;
constexpr long kGdi32 = 4;
// Must stay the largest handle: APIGETMODULEHANDLE accepts numbers from kProgram up to this one.
constexpr long kKernel32 = 5;
constexpr size_t kTempNameBuffer = 512;

// A plain flag, not a count: one __CLOSEAPI undoes any number of OPENAPI calls.
std::atomic<bool> gApiOpen{false};

host::Value libraryHandle(long handle) {
    return gApiOpen.load() ? host::Value(handle) : host::Value();
}

// Fractions are cut off, and anything that is not a number counts as 0.
long asLong(const host::Value& v) {
    return v.isNumber() ? long(host::truncToInt(v.number())) : 0;
}

// Appends four bytes, lowest first: 258 becomes 02 01 00 00 and -1 becomes four FF bytes.
void putInt32(std::string& out, long value) {
    uint32_t u = uint32_t(int32_t(value));
    for (int i = 0; i < 4; ++i)
        out += char((u >> (8 * i)) & 0xFF);
}

// Reverses putInt32. Bytes past the end of the text count as zero, so a short text yields zeros
// instead of an out-of-range read; the cast through int32_t brings back the sign.
long getInt32(std::string_view bytes, size_t offset) {
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) {
        unsigned char b = offset + i < bytes.size() ? static_cast<unsigned char>(bytes[offset + i]) : 0;
        u |= uint32_t(b) << (8 * i);
    }
    return long(int32_t(u));
}

// The result has exactly 4 * count bytes whatever the array holds: missing items, or no array at
// all, are packed as 0, and surplus items are ignored.
std::string packNumbers(const host::Value& array, size_t count) {
    std::string out;
    const host::ArrayRef& items = array.array();
    for (size_t i = 0; i < count; ++i)
        putInt32(out, items && i < items->size() ? asLong((*items)[i]) : 0);
    return out;
}

host::Value unpackNumbers(std::string_view bytes, size_t count) {
    host::Array items;
    for (size_t i = 0; i < count; ++i)
        items.emplace_back(getInt32(bytes, 4 * i));
    return host::Value::array(std::move(items));
}

hooks::Rect toRect(const std::string& cRect) {
    return {getInt32(cRect, 0), getInt32(cRect, 4), getInt32(cRect, 8), getInt32(cRect, 12)};
}

// The file-name part of a module name, in capitals, without the extension given.
std::string moduleKey(std::string_view name, std::string_view extension) {
    size_t sep = name.find_last_of("\\/");
    std::string base = host::cp850::upper(sep == std::string_view::npos ? name : name.substr(sep + 1));
    if (base.size() > extension.size() && base.ends_with(extension))
        base.resize(base.size() - extension.size());
    return base;
}

long moduleByName(std::string_view name) {
    std::string dll = moduleKey(name, ".DLL");
    if (dll == "DEVAVID" || moduleKey(name, ".SO") == "LIBDEVAVID")
        return host::modules::kLibrary;
    if (dll == "USER32")
        return kUser32;
    if (dll == "GDI32")
        return kGdi32;
    if (dll == "KERNEL32")
        return kKernel32;
    // The running program is known by its own file name, with or without .EXE and whatever the
    // folder or letter case.
    if (moduleKey(name, ".EXE") == moduleKey(host::modules::executablePath(), ".EXE"))
        return host::modules::kProgram;
    return 0;
}

long convertPoint(long hWnd, host::Value& aPoint, bool toScreen) {
    // Packing and unpacking turns any input into exactly two whole numbers, which the indexing
    // below relies on: {7.9} becomes {7, 0}.
    host::Value packed = POINTTOARRAY(ARRAYTOPOINT(aPoint));
    hooks::Point point{asLong((*packed.array())[0]), asLong((*packed.array())[1])};
    bool ok = toScreen ? hooks::clientToScreen(hWnd, point) : hooks::screenToClient(hWnd, point);
    // The caller's array is replaced even when the conversion fails; only the return value tells.
    aPoint = host::Value::array({point.x, point.y});
    return ok ? 1 : 0;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Keeps a file-name part from leading into another folder: "a/b" becomes "a_b".
std::string withoutSeparators(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (host::files::isSeparator(c))
            c = '_';
    return out;
}

}  // namespace

void OPENAPI() {
    gApiOpen.store(true);
}

void __CLOSEAPI() {
    gApiOpen.store(false);
}

host::Value USER32() {
    return libraryHandle(kUser32);
}

host::Value GDI32() {
    return libraryHandle(kGdi32);
}

host::Value KERNEL32() {
    return libraryHandle(kKernel32);
}

long APIFRAMERECT(long hDC, const std::string& cRect, long hBrush) {
    return hooks::frameRect(hDC, toRect(cRect), hBrush);
}

long APIDRAWFOCUSRECT(long hDC, const std::string& cRect) {
    return hooks::drawFocusRect(hDC, toRect(cRect));
}

long APIGETDC(long hWnd) {
    return hooks::getDC(hWnd);
}

long APIRELEASEDC(long hWnd, long hDC) {
    return hooks::releaseDC(hWnd, hDC);
}

long APIGETSTOCKOBJECT(long nObject) {
    return hooks::stockObject(int(nObject));
}

long APIDELETEOBJECT(long hObject) {
    return hooks::deleteObject(hObject);
}

long APIGETSYSTEMMETRICS(long nIndex) {
    return hooks::systemMetric(int(nIndex));
}

long APIGETSYSCOLOR(long nIndex) {
    return hooks::sysColor(int(nIndex));
}

long APISETBKCOLOR(long hDC, long nColor) {
    return hooks::setBackColor(hDC, nColor);
}

// A text is looked up by name. A number that is already a handle comes back unchanged, 0 or a
// value of another type means the program, and 0 is the answer for anything unknown.
long APIGETMODULEHANDLE(const host::Value& xModule) {
    if (xModule.isText())
        return moduleByName(xModule.text());
    long number = asLong(xModule);
    if (number == 0)
        return host::modules::kProgram;
    return number >= host::modules::kProgram && number <= kKernel32 ? number : 0;
}

std::string APIGETMODULEFILENAME(const host::Value& nModule) {
    switch (asLong(nModule)) {
        case 0:
        case host::modules::kProgram:
            return host::modules::executablePath();
        case host::modules::kLibrary:
            // The address of a function in this code identifies the file on disk that contains it.
            return host::modules::pathOf(reinterpret_cast<const void*>(&APIGETMODULEFILENAME));
        default:
            return {};
    }
}

long APILOADSTRING(long hInstance, long nId, std::string& cBuffer, long nSize) {
    int module = hInstance == 0 ? host::modules::kProgram : int(hInstance);
    if (module != host::modules::kProgram && module != host::modules::kLibrary)
        return 0;
    auto text = host::modules::findString(module, int(nId));
    // The buffer is never enlarged, so the caller must give cBuffer its length beforehand; nSize
    // can only lower the limit.
    long room = std::min<long>(nSize, long(cBuffer.size()));
    if (!text || room <= 0)
        return 0;
    // One place is kept for the closing NUL. With a text of 10 characters, nSize 8 and a buffer of
    // 20, 7 are copied, the NUL goes to index 7 and the rest of the buffer stays as it was.
    long copied = std::min<long>(long(text->size()), room - 1);
    cBuffer.replace(0, size_t(copied), *text, 0, size_t(copied));
    cBuffer[size_t(copied)] = '\0';
    return copied;
}

long GETAPPINSTANCE() {
    return APIGETMODULEHANDLE(0);
}

long APICLIENTTOSCREEN(long hWnd, host::Value& aPoint) {
    return convertPoint(hWnd, aPoint, true);
}

long APISCREENTOCLIENT(long hWnd, host::Value& aPoint) {
    return convertPoint(hWnd, aPoint, false);
}

long APIGETTOPWINDOW(long hWnd) {
    return hooks::topWindow(hWnd);
}

// The single root is "/"; any other text, drive letters included, gives 1.
long APIGETDRIVETYPE(const std::string& cRoot) {
    constexpr long kNoRoot = 1;
    constexpr long kFixed = 3;
    return cRoot == "/" ? kFixed : kNoRoot;
}

// Answers 512 characters: the name, a NUL, then blanks, or blanks alone on failure. A nonzero
// nUnique only composes a name and creates no file: "/tmp", "abcde" and 26 give
// "/tmp/abc001A.TMP". With 0 a new file is created and left in place.
std::string APIGETTEMPFILENAME(const std::string& cDirectory, const std::string& cPrefix, long nUnique) {
    std::string buffer(kTempNameBuffer, ' ');
    std::string prefix = withoutSeparators(std::string_view(cPrefix).substr(0, 3));
    std::string name;
    if (nUnique != 0) {
        char unique[8];
        // The mask limits the number to four hex digits, which fit the array with their NUL.
        std::snprintf(unique, sizeof unique, "%04lX", static_cast<unsigned long>(nUnique) & 0xFFFF);
        name = cDirectory;
        if (!name.empty() && !host::files::isSeparator(name.back()))
            name += '/';
        name += prefix + unique + ".TMP";
    } else {
        host::files::TempFile temp = host::files::createTemp(cDirectory, prefix, ".TMP");
        if (temp.handle < 0)
            return buffer;
        host::files::close(temp.handle);
        name = temp.name;
    }
    // A name of 511 characters is the longest that leaves room for the NUL.
    if (name.size() >= kTempNameBuffer)
        return buffer;
    buffer.replace(0, name.size(), name);
    buffer[name.size()] = '\0';
    return buffer;
}

std::string ARRAYTOPOINT(const host::Value& aPoint) {
    return packNumbers(aPoint, 2);
}

host::Value POINTTOARRAY(std::string_view cPoint) {
    return unpackNumbers(cPoint, 2);
}

std::string ARRAYTORECT(const host::Value& aRect) {
    return packNumbers(aRect, 4);
}

host::Value RECTTOARRAY(std::string_view cRect) {
    return unpackNumbers(cRect, 4);
}

std::string GETSYSTEMDIR() {
    return host::dirs::system();
}

// GETINIFILE searches this directory after the current one and before GETSYSTEMDIR.
std::string GETWINDOWSDIR() {
    return host::dirs::config();
}

std::string GETCURRENTDIR() {
    return host::dirs::current();
}

std::string GETTEMPPATH() {
    return host::dirs::temp();
}

host::Value GETDRIVES() {
    host::Array drives;
    for (char letter = 'A'; letter <= 'X'; ++letter) {
        std::string drive = std::string(1, letter) + ":";
        long type = APIGETDRIVETYPE(drive + "\\");
        // APIGETDRIVETYPE gives 1 for "A:\" and the other letters, so none is added and the array
        // comes back empty.
        if (type > 1)
            drives.push_back(host::Value::array({drive, type}));
    }
    return host::Value::array(std::move(drives));
}

host::Value GETDRIVESTRING() {
    return host::Value::array({"/"});
}

std::string GETTEMPFILENAME(const host::Value& cDirectory, const host::Value& cPrefix) {
    std::string directory = cDirectory.isNil() ? GETTEMPPATH() : cDirectory.text();
    std::string result = APIGETTEMPFILENAME(directory, cPrefix.text(), 0);
    // On failure there is no NUL, so the whole blank buffer is taken and the check below skips the
    // deletion.
    std::string name = result.substr(0, result.find('\0'));
    // The call with 0 created the file; it is removed because callers get just a name and create
    // the file themselves.
    if (!isBlank(name) && host::files::exists(name))
        host::files::erase(name);
    return result;
}

// Answers the number 0 when the directory already exists, the logical false when a file has that
// name, and otherwise the result of host::dirs::make.
host::Value CREATEDIR(std::string_view cPath) {
    std::string_view path = cPath;
    // Trailing separators go so that the lookup finds the entry itself: "/tmp/new//" becomes
    // "/tmp/new", while "/" stays.
    while (path.size() > 1 && host::files::isSeparator(path.back()))
        path.remove_suffix(1);
    auto found = host::dirs::list(path, "D");
    if (!found.empty()) {
        // A file of that name is no directory: creating it failed, it does not exist already.
        if (found.front().directory)
            return host::Value(0);
        return host::Value(false);
    }
    return host::Value(host::dirs::make(path));
}
