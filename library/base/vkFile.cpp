/*
 * Walks a text file line by line in both directions over one numbered handle, and offers raw
 * reads, seeks and writes on the same handle. Moving to a line fills cBuffer and sets dwCurrentPos
 * to the line's start; dwNextPos is where a forward step goes on. The handle's own position is
 * shared state: the line methods put it back at the start of the line they made current, because a
 * backward step begins from there. ownsHandle_ tells whether the object closes the handle by
 * itself.
 */
#include "library/base/vkFile.h"

#include <algorithm>

#include "platform/sys/files.h"

namespace files = host::files;

const host::Class& VKFILE() {
    static const host::Class kClass("vkFile", {&VKBASEFILE()});
    return kClass;
}

vkFile::vkFile(const host::Value& cName) : vkBaseFile(cName) {
    // The base constructor has only run vkBaseFile::Init; this call sets the line state as well.
    Init(cName);
}

vkFile::~vkFile() {
    closeOwnHandle();
}

const host::Class& vkFile::classObject() const {
    return VKFILE();
}

vkFile& vkFile::Init(const host::Value& cName) {
    hFile = -1;
    nError = 0;
    nBuffer = 512;
    dwLastByte = 0;
    dwCurrentPos = 0;
    dwNextPos.reset();
    cBuffer.clear();
    cEOL = '\n';
    cPEOL.assign(1, '\r');
    ownsHandle_ = false;
    vkBaseFile::Init(cName);
    return *this;
}

void vkFile::closeOwnHandle() {
    if (ownsHandle_ && hFile > 0)
        files::close(hFile);
    if (ownsHandle_)
        hFile = -1;
    ownsHandle_ = false;
}

// The shared part of Open and Create. The name is kept even when get fails, and hFile then holds
// the negative answer, so later calls can see that there is no handle.
bool vkFile::takeOwnHandle(std::string_view cName, const std::function<int(const std::string& name)>& get) {
    if (!cName.empty())
        cFile = std::string(cName);
    // Reopening must not leak the handle this object opened before.
    closeOwnHandle();
    hFile = get(cFile);
    if (hFile < 0) {
        nError = files::lastError();
        return false;
    }
    ownsHandle_ = true;
    nError = 0;
    return true;
}

vkFile& vkFile::Open(std::string_view cName, int nMode) {
    if (!takeOwnHandle(cName, [&](const std::string& name) { return files::open(name, nMode); }))
        return *this;
    // Seeking to the end measures the file; the seek back to the start is needed because
    // ReadCurrent reads from wherever the handle stands.
    dwLastByte = std::max<int64_t>(files::seek(hFile, 0, files::kFromEnd), 0);
    files::seek(hFile, 0, files::kFromStart);
    if (dwLastByte > 0 && dwLastByte < nBuffer)
        nBuffer = dwLastByte;
    return ReadCurrent();
}

vkFile& vkFile::Create(std::string_view cName, int nAttribute) {
    takeOwnHandle(cName, [&](const std::string& name) { return files::create(name, nAttribute); });
    return *this;
}

// Closes the held handle without asking ownsHandle_; Handle relies on this when a further handle
// replaces an assigned one.
vkFile& vkFile::Close() {
    if (hFile > 0)
        files::close(hFile);
    // Forget the number: it may name another file once the platform reuses it elsewhere.
    hFile = -1;
    ownsHandle_ = false;
    return *this;
}

int vkFile::Handle(std::optional<int> nHandle) {
    if (nHandle && *nHandle > 0) {
        // Closing the handle that is being assigned again would leave the object on a dead handle.
        if (hFile >= 0 && hFile != *nHandle)
            Close();
        hFile = *nHandle;
        configure();
    }
    return hFile;
}

vkFile& vkFile::configure() {
    nError = 0;
    nBuffer = 512;
    cBuffer.clear();
    // Taken before the file is measured, as the seek to the end loses the position. RePosition
    // then goes back from it to the start of its line.
    int64_t pos = std::max<int64_t>(CurrentPos(), 0);
    dwLastByte = std::max<int64_t>(files::seek(hFile, 0, files::kFromEnd), 0);
    if (dwLastByte > 0 && dwLastByte < nBuffer)
        nBuffer = dwLastByte;
    Goto(pos);
    return RePosition();
}

int64_t vkFile::SetBufferSize(std::optional<int64_t> nSize) {
    int64_t old = nBuffer;
    if (nSize && *nSize > 0) {
        nBuffer = *nSize;
        if (dwLastByte > 0 && dwLastByte < nBuffer)
            nBuffer = dwLastByte;
    }
    return old;
}

// ";" makes ";" the only sign and leaves no preceding one; a carriage return and line feed set
// both. Characters after the second are ignored, and an empty text changes nothing.
vkFile& vkFile::EolSign(std::optional<std::string_view> cSign) {
    if (!cSign || cSign->empty())
        return *this;
    if (cSign->size() == 1) {
        cEOL = (*cSign)[0];
        cPEOL.clear();
    } else {
        cPEOL = std::string(1, (*cSign)[0]);
        cEOL = (*cSign)[1];
    }
    return *this;
}

vkFile& vkFile::GoTop() {
    Goto(0);
    dwCurrentPos = 0;
    return ReadCurrent();
}

vkFile& vkFile::GoBottom() {
    return ReadLast();
}

// Bof is true once a backward step was tried at offset 0, which sets dwNextPos to 0; Eof is true
// once a forward step has passed the last line. Both states lie beyond a line, so leaving them
// takes one step more.
int64_t vkFile::Skip(std::optional<int64_t> n) {
    int64_t count = n.value_or(1);
    if (count == 0) {
        RePosition();
        return 0;
    }
    int64_t steps = 0;
    if (count > 0) {
        // From the beginning state the first step reads the first line again.
        if (Bof())
            ++count;
        while (!Eof() && steps < count) {
            Pos2NextLine();
            ++steps;
        }
    } else {
        // The end state stands for the last line.
        if (Eof())
            --count;
        while (!Bof() && steps > count) {
            Pos2PrevLine();
            --steps;
        }
    }
    return steps;
}

std::string vkFile::ReadLine() {
    // Copied first, because Skip fills cBuffer with the next line.
    std::string line = CurrentLine();
    Skip();
    return line;
}

std::string vkFile::CurrentLine() {
    if (!cPEOL.empty() && !cBuffer.empty() && cBuffer.back() == cPEOL[0])
        cBuffer.pop_back();
    return cBuffer;
}

// Counts in blocks of 4096 bytes from the start. A last line without a sign is not counted: "a",
// line feed, "b" gives 1. Afterwards the handle stands at the current line's start, wherever it
// stood before.
int64_t vkFile::LineCount() {
    int64_t recno = Recno();
    Goto(0);
    int64_t count = 0;
    for (;;) {
        std::string block = files::readString(hFile, 4096);
        if (block.empty())
            break;
        count += std::count(block.begin(), block.end(), cEOL);
    }
    Goto(recno);
    return count;
}

int64_t vkFile::Goto(int64_t nOffset, int nOrigin) {
    return files::seek(hFile, nOffset, nOrigin);
}

int64_t vkFile::CurrentPos() {
    return files::seek(hFile, 0, files::kFromCurrent);
}

int64_t vkFile::ReadByte(std::string& cBufferOut, int64_t nCount) {
    return std::max<int64_t>(files::read(hFile, cBufferOut, nCount), 0);
}

std::string vkFile::ReadStr(int64_t nCount) {
    return files::readString(hFile, nCount);
}

int64_t vkFile::Write(std::string_view cText, std::optional<int64_t> nLength) {
    // A length beyond the text is cut to the text's size and a negative one becomes 0, so the
    // write never reads past cText.
    int64_t length = std::clamp<int64_t>(nLength.value_or(int64_t(cText.size())), 0, int64_t(cText.size()));
    return std::max<int64_t>(files::write(hFile, cText, length), 0);
}

int64_t vkFile::position() {
    return CurrentPos();
}

std::string vkFile::bytes(int64_t from, int64_t to) {
    if (to <= from || Goto(from) < 0)
        return {};
    return files::readString(hFile, to - from);
}

// Searches backward in adjoining windows: with pos 1000 and a window of 512 it reads 488 to 1000,
// then 0 to 488. The byte at pos itself is not looked at.
int64_t vkFile::lastSignBefore(int64_t pos) {
    const int64_t window = std::max<int64_t>(nBuffer, 1);
    while (pos > 0) {
        int64_t from = std::max<int64_t>(pos - window, 0);
        std::string text = bytes(from, pos);
        // With fewer bytes than asked for, the offset worked out from the text could not be relied
        // on, so the search gives up.
        if (int64_t(text.size()) != pos - from)
            return kUnreadable;
        size_t sign = text.rfind(cEOL);
        if (sign != std::string::npos)
            return from + int64_t(sign);
        pos = from;
    }
    return -1;
}

// Reads the line that starts at the handle's position, so callers seek first.
vkFile& vkFile::ReadCurrent() {
    const int64_t start = std::max<int64_t>(position(), 0);
    const int64_t window = std::max<int64_t>(nBuffer, 1);
    std::string text(size_t(window), ' ');
    int64_t got = files::read(hFile, text, window);
    if (got <= 0) {
        dwCurrentPos = start;
        dwNextPos = start;
        // Nothing more to read means the file ends here, even when it has shrunk since it was
        // measured; otherwise reading on to the end would never finish.
        dwLastByte = std::min(dwLastByte, start);
        return *this;
    }
    text.resize(size_t(got));
    size_t sign = text.find(cEOL);
    // A line longer than the window is read on until its end, so that it stays one line.
    while (sign == std::string::npos && got == window) {
        std::string more(size_t(window), ' ');
        got = files::read(hFile, more, window);
        if (got <= 0)
            break;
        more.resize(size_t(got));
        size_t found = more.find(cEOL);
        // Uses the size of text before more is added, which turns the place within this block into
        // one within the whole line.
        if (found != std::string::npos)
            sign = text.size() + found;
        text += more;
    }
    if (sign != std::string::npos) {
        // With start 100 and the sign at 20, the line has 20 bytes and the next one starts at 121.
        dwNextPos = start + int64_t(sign) + 1;
        cBuffer = text.substr(0, sign);
    } else {
        dwNextPos = start + int64_t(text.size());
        cBuffer = text;
        // A last line without a sign is filled with blanks up to the window size.
        if (int64_t(cBuffer.size()) < window)
            cBuffer.resize(size_t(window), ' ');
    }
    // Reading went past the line; a backward step needs the handle at its start.
    Goto(start);
    dwCurrentPos = start;
    return *this;
}

vkFile& vkFile::Pos2NextLine() {
    int64_t next = dwNextPos.value_or(dwCurrentPos);
    Goto(next);
    dwCurrentPos = next;
    return ReadCurrent();
}

// With "ab" and "cd" each ended by a line feed and p at 3, the sign before p is at 2 and there is
// none before that, so bytes 0 to 2 give "ab". dwNextPos becomes p, so a forward step returns to
// the line just left.
vkFile& vkFile::Pos2PrevLine() {
    const int64_t p = std::max<int64_t>(position(), 0);
    dwNextPos = p;
    if (p == 0) {
        Goto(0);
        dwCurrentPos = 0;
        return *this;
    }
    // The line before p ends at the sign before p; at the end of a file whose last line has no
    // sign, p itself ends the last line.
    int64_t end;
    std::string last = bytes(p - 1, p);
    if (last.empty()) {
        Goto(p);
        return *this;
    }
    if (p >= dwLastByte && last[0] != cEOL) {
        end = p;
    } else {
        end = lastSignBefore(p);
        if (end == kUnreadable) {
            Goto(p);
            return *this;
        }
        // No sign before p means that p lies inside the first line; the part before p becomes
        // current.
        if (end < 0) {
            cBuffer = bytes(0, p);
            Goto(0);
            dwCurrentPos = 0;
            return *this;
        }
    }
    int64_t before = lastSignBefore(end);
    if (before == kUnreadable) {
        Goto(p);
        return *this;
    }
    // The line starts just after the sign before it, or at 0 when there is none.
    int64_t start = before < 0 ? 0 : before + 1;
    cBuffer = bytes(start, end);
    Goto(start);
    dwCurrentPos = start;
    return *this;
}

vkFile& vkFile::ReadLast() {
    const int64_t size = Goto(0, files::kFromEnd);
    if (size <= 0) {
        dwCurrentPos = 0;
        dwNextPos = 0;
        return *this;
    }
    dwNextPos = size;
    std::string last = bytes(size - 1, size);
    // A sign as the very last byte ends the last line and starts no empty one after it.
    int64_t end = !last.empty() && last[0] == cEOL ? size - 1 : size;
    int64_t before = last.empty() ? kUnreadable : lastSignBefore(end);
    if (before == kUnreadable) {
        // A file we cannot read has no line to show: stand at its end.
        Goto(size);
        dwCurrentPos = size;
        return *this;
    }
    int64_t start = before < 0 ? 0 : before + 1;
    cBuffer = bytes(start, end);
    Goto(start);
    dwCurrentPos = start;
    return *this;
}

// Makes the line holding the handle's position current and measures the file again, so that Eof
// goes by its present size.
vkFile& vkFile::RePosition() {
    const int64_t p = std::max<int64_t>(position(), 0);
    int64_t sign = lastSignBefore(p);
    // Unreadable (a handle open for writing only): stay where the handle stood.
    int64_t start = sign == kUnreadable ? p : sign < 0 ? 0 : sign + 1;
    dwCurrentPos = start;
    dwLastByte = std::max<int64_t>(Goto(0, files::kFromEnd), 0);
    Goto(start);
    return ReadCurrent();
}
