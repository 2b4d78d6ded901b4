/*
 * Moves text between callers that use code page 850 and one process-wide backend slot that keeps
 * UTF-8. The slot is filled on first use and can be swapped. A Clipboard holds the backend it
 * opened until close(), so a swap in between does not redirect a session already open. That held
 * pointer is also the open flag, tested before the text is touched.
 */
#include "platform/gui/clipboard.h"

#include "platform/core/cp850.h"

namespace host {
namespace {

std::shared_ptr<ClipboardBackend>& installed() {
    static std::shared_ptr<ClipboardBackend> backend;
    return backend;
}

SystemClipboardMaker& systemClipboard() {
    static SystemClipboardMaker make = nullptr;
    return make;
}

}  // namespace

std::shared_ptr<ClipboardBackend> clipboardBackend() {
    auto& b = installed();
    if (!b) {
        // The maker is consulted only while the slot is empty; installing one later changes
        // nothing until setClipboardBackend(nullptr) empties the slot.
        auto make = systemClipboard();
        b = make ? make() : std::make_shared<MemoryClipboard>();
    }
    return b;
}

void installSystemClipboard(SystemClipboardMaker make) {
    systemClipboard() = make;
}

std::shared_ptr<ClipboardBackend> setClipboardBackend(std::shared_ptr<ClipboardBackend> backend) {
    auto old = installed();
    installed() = std::move(backend);
    return old;
}

bool MemoryClipboard::open() {
    ++openCount_;
    if (failOpen_ || open_)
        return false;
    open_ = true;
    return true;
}

// memory_ is declared before previous_, so it exists when it is installed here.
ScopedMemoryClipboard::ScopedMemoryClipboard()
    : memory_(std::make_shared<MemoryClipboard>()), previous_(setClipboardBackend(memory_)) {}

ScopedMemoryClipboard::~ScopedMemoryClipboard() {
    // Nested scopes must end in reverse order, or an older backend replaces a newer one.
    setClipboardBackend(previous_);
}

const Class& Clipboard::classObject() const {
    static const Class c("Clipboard", {&objectClass()});
    return c;
}

bool Clipboard::open() {
    if (backend_)
        return true;
    auto b = clipboardBackend();
    if (!b || !b->open())
        return false;
    // Kept only after open() succeeded, so a refused attempt leaves this object closed.
    backend_ = std::move(b);
    return true;
}

bool Clipboard::close() {
    if (!backend_)
        return false;
    backend_->close();
    backend_.reset();
    return true;
}

bool Clipboard::clear() {
    if (!backend_)
        return false;
    backend_->clear();
    return true;
}

bool Clipboard::setBuffer(const Value& data, int format) {
    if (!backend_ || format != kClipboardText || !data.isText())
        return false;
    backend_->setText(cp850::toUtf8(data.text()));
    return true;
}

Value Clipboard::getBuffer(int format) const {
    if (!backend_ || format != kClipboardText)
        return {};
    auto text = backend_->text();
    if (!text)
        return {};
    return Value(cp850::fromUtf8(*text));
}

bool Clipboard::textLosesCharacters() const {
    if (!backend_)
        return false;
    auto text = backend_->text();
    return text && !cp850::holdsAll(*text);
}

bool copyText(const std::string& cp850Text) {
    Clipboard c;
    if (!c.open())
        return false;
    c.setBuffer(Value(cp850Text));
    c.close();
    return true;
}

std::optional<std::string> pasteText() {
    Clipboard c;
    if (!c.open())
        return std::nullopt;
    // Read before close(), after which getBuffer answers nothing.
    Value v = c.getBuffer();
    c.close();
    if (!v.isText())
        return std::nullopt;
    return v.text();
}

}  // namespace host
