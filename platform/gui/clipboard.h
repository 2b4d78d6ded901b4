#pragma once
// The runtime's clipboard object. Callers make one for each use: open(), put or take the text,
// close(). Texts inside the system are code page 850; the system clipboard holds Unicode, so text
// is converted on its way in and out (characters code page 850 lacks come back as "?").
//
// Where the text lives is a replaceable backend: the system clipboard, which the display's layer
// (platform/qt) installs at start and which is made on first use; without one a clipboard in the
// process's memory; or an in-memory one that tests install and whose open() can be made to fail.
// Only the GUI thread uses the clipboard, with the host lock held.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace host {

// The clipboard format of plain text, the only one the system uses.
inline constexpr int kClipboardText = 1;

// Where clipboard text is kept, as UTF-8.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    // False when the clipboard cannot be had now; nothing is read or written then.
    virtual bool open() = 0;
    virtual void close() = 0;
    // The text on the clipboard, or nothing when it holds none.
    virtual std::optional<std::string> text() const = 0;
    virtual void setText(const std::string& utf8) = 0;
    virtual void clear() = 0;
};

// The backend in use: the one set, else the system clipboard, else (no system clipboard
// installed) one in memory that copies and pastes inside the process.
std::shared_ptr<ClipboardBackend> clipboardBackend();
// Installs a backend (nothing goes back to the system clipboard); answers the one it replaces.
std::shared_ptr<ClipboardBackend> setClipboardBackend(std::shared_ptr<ClipboardBackend> backend);

// Makes the system clipboard's backend.
using SystemClipboardMaker = std::shared_ptr<ClipboardBackend> (*)();
// Installs the system clipboard, made when the clipboard is first used. Installed before that use.
void installSystemClipboard(SystemClipboardMaker make);

// A clipboard in memory, for tests.
class MemoryClipboard : public ClipboardBackend {
public:
    bool open() override;
    void close() override { open_ = false; }
    std::optional<std::string> text() const override { return text_; }
    void setText(const std::string& utf8) override { text_ = utf8; }
    void clear() override { text_.reset(); }

    // While set, open() fails, as when another program holds the clipboard.
    void failOpen(bool fail) { failOpen_ = fail; }
    bool isOpen() const { return open_; }
    // How often open() was asked, refused ones included.
    int openCount() const { return openCount_; }

private:
    std::optional<std::string> text_;
    bool failOpen_ = false;
    bool open_ = false;
    int openCount_ = 0;
};

// Installs a fresh MemoryClipboard while it lives and puts the previous backend back after.
class ScopedMemoryClipboard {
public:
    ScopedMemoryClipboard();
    ~ScopedMemoryClipboard();
    ScopedMemoryClipboard(const ScopedMemoryClipboard&) = delete;
    ScopedMemoryClipboard& operator=(const ScopedMemoryClipboard&) = delete;

    MemoryClipboard& operator*() const { return *memory_; }
    MemoryClipboard* operator->() const { return memory_.get(); }

private:
    std::shared_ptr<MemoryClipboard> memory_;
    std::shared_ptr<ClipboardBackend> previous_;
};

// The runtime's clipboard object. Reading and writing work only between a
// successful open() and close(); outside they do nothing and answer false or nothing.
class Clipboard : public Object {
public:
    const Class& classObject() const override;

    // Answers false when the clipboard cannot be opened now.
    bool open();
    bool close();
    bool clear();
    // setBuffer: puts a code page 850 text on the clipboard (format 1, text).
    bool setBuffer(const Value& data, int format = kClipboardText);
    // getBuffer: the clipboard's text in code page 850, or nothing when it holds no text or
    // another format is asked for.
    Value getBuffer(int format = kClipboardText) const;
    // The clipboard's text has characters code page 850 lacks, which getBuffer answers as "?";
    // false without a text.
    bool textLosesCharacters() const;
    // setText: the same as setBuffer with text.
    bool setText(const std::string& text) { return setBuffer(Value(text)); }

private:
    std::shared_ptr<ClipboardBackend> backend_;
};

// One-shot helpers for the parts: copy a text, take the text ("" when none). copyText answers
// false when the clipboard could not be opened.
bool copyText(const std::string& cp850Text);
std::optional<std::string> pasteText();

}  // namespace host
