#pragma once
// A text file read line by line, forward and backward, over a handle of the platform's file table,
// and texts written to it.
//
// A line ends with the end-of-line sign (line feed); a carriage return before it is dropped by
// CurrentLine. The record number of a line is the byte offset of its first byte. Lines are looked for
// through a read window of nBuffer bytes, but a line longer than the window is still read whole, in
// both directions, so that nothing reads it as several lines.
//
// Ownership: a handle the object opened or created itself is closed by Close, by the next Open or
// Create, and when the object ends. A handle assigned through Handle belongs to the caller: the
// object never closes it except when a further handle is assigned, as the runtime does. After Close
// the object holds no handle (-1), so nothing is closed twice.
// One caller at a time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "library/base/vkBaseFile.h"

class vkFile : public vkBaseFile {
public:
    explicit vkFile(const host::Value& cName = {});
    ~vkFile() override;
    vkFile(const vkFile&) = delete;
    vkFile& operator=(const vkFile&) = delete;

    const host::Class& classObject() const override;

    // Resets the state (no handle, window 512, line feed with carriage return) and takes the name.
    vkFile& Init(const host::Value& cName = {});

    // Opens cName (the held name when empty) for reading (mode 0) and makes its first line current.
    // On failure Handle() is negative and Error() holds the platform's error code.
    vkFile& Open(std::string_view cName = {}, int nMode = 0);
    // Creates or empties cName (the held name when empty) for writing; failure as Open.
    vkFile& Create(std::string_view cName = {}, int nAttribute = 0);
    vkFile& Close();

    // Answers the handle; a number above 0 replaces it (closing a held one first, unless it is the
    // same handle again) and the object goes on from the line that holds the handle's position.
    int Handle(std::optional<int> nHandle = {});
    // Makes the object work on its handle from the handle's present position.
    vkFile& configure();
    int Error() const { return nError; }

    // Answers the window size before the call; a size above 0 becomes the window, held to the file
    // size when the file is smaller.
    int64_t SetBufferSize(std::optional<int64_t> nSize = {});
    // One character: it becomes the only end-of-line sign. Two or more: the first is the preceding
    // sign (carriage return), the second the end-of-line sign.
    vkFile& EolSign(std::optional<std::string_view> cSign = {});

    vkFile& GoTop();
    vkFile& GoBottom();
    // Moves by n lines (1 when not given); answers the steps made, negative backward. 0 makes the
    // line that holds the handle's position current.
    int64_t Skip(std::optional<int64_t> n = {});
    // The current line, then one line on.
    std::string ReadLine();
    std::string CurrentLine();
    int64_t Recno() const { return dwCurrentPos; }
    bool Eof() const { return dwCurrentPos >= dwLastByte; }
    bool Bof() const { return dwCurrentPos == 0 && dwNextPos == 0; }
    // Number of end-of-line signs in the file.
    int64_t LineCount();

    // Raw access at the handle's position; the line state stays.
    // Seeks (origin 0 start, 1 current, 2 end); answers the new position, -1 on failure.
    int64_t Goto(int64_t nOffset, int nOrigin = 0);
    int64_t CurrentPos();
    // Reads up to nCount bytes into cBuffer, never past its length; answers the bytes read.
    int64_t ReadByte(std::string& cBufferOut, int64_t nCount);
    std::string ReadStr(int64_t nCount);
    // Writes the first nLength bytes of cText (all of it by default); answers the bytes written.
    int64_t Write(std::string_view cText, std::optional<int64_t> nLength = {});

protected:
    vkFile& Pos2NextLine();
    vkFile& Pos2PrevLine();
    vkFile& ReadCurrent();
    vkFile& ReadLast();
    vkFile& RePosition();

    int hFile = -1;
    int nError = 0;
    int64_t nBuffer = 512;
    int64_t dwLastByte = 0;
    int64_t dwCurrentPos = 0;
    std::optional<int64_t> dwNextPos;  // none until the first read
    std::string cBuffer;
    char cEOL = '\n';
    std::string cPEOL = "\r";  // one character, or empty

private:
    static constexpr int64_t kUnreadable = -2;

    void closeOwnHandle();
    // Names the file (an empty name keeps the one before), closes the handle this object opened
    // before and keeps the one get answers for the name as its own; false, with nError set, when
    // get answers none.
    bool takeOwnHandle(std::string_view cName, const std::function<int(const std::string& name)>& get);
    int64_t position();
    // The bytes [from, to) of the file; "" when they cannot be read. Moves the handle's position.
    std::string bytes(int64_t from, int64_t to);
    // Offset of the last end-of-line sign before pos, -1 when there is none, kUnreadable when the
    // file cannot be read. Moves the handle's position.
    int64_t lastSignBefore(int64_t pos);

    bool ownsHandle_ = false;
};

// The class object of vkFile, made on the first call (after vkBaseFile's).
const host::Class& VKFILE();
