#include "platform/print/printer.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/gfx/device.h"
#include "platform/gfx/ps.h"
#include "platform/print/page_writer.h"
#include "platform/sys/directories.h"
#include "platform/sys/file_names.h"

namespace host {

namespace {

std::string& defaultPdfSetting() {
    static std::string path;
    return path;
}

// Creates an empty file of a unique name from `pattern` (ending in "XXXXXX" plus `suffixLength`
// characters) that nobody else can have opened or linked; "" when it cannot be made.
std::string makeUniqueFile(std::string pattern, int suffixLength) {
    int fd = mkstemps(pattern.data(), suffixLength);
    if (fd < 0)
        return {};
    close(fd);
    return pattern;
}

// A title as a file name: no directory separators, no control characters, no leading dot.
std::string fileNameOf(const std::string& title) {
    std::string name;
    for (char c : cp850::toUtf8(title))
        name += c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    while (!name.empty() && (name.front() == '.' || name.front() == ' '))
        name.erase(name.begin());
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name.empty() ? std::string("Druck") : name;
}

std::string timeForFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return text;
}

std::string systemError() {
    return cp850::fromUtf8(std::strerror(errno));
}

}  // namespace

std::string defaultPdfFile() {
    return defaultPdfSetting();
}

void setDefaultPdfFile(std::string path) {
    defaultPdfSetting() = std::move(path);
}

// The pages of the open document; no canvas while none is open.
class Printer::PageDevice : public Device {
public:
    explicit PageDevice(Printer& printer) : printer_(printer) {}
    Canvas* canvas() override { return printer_.writer_ ? &printer_.writer_->canvas() : nullptr; }
    Point origin() const override { return {0, 0}; }
    Size size() const override {
        return paperExtent(printer_.settings_.paper, printer_.settings_.orientation);
    }
    PageUnits units() const override { return PageUnits::tenthMillimetre; }

private:
    Printer& printer_;
};

Printer::Printer(std::string devName)
    : devName_(devName.empty() ? defaultPrinterName() : std::move(devName)) {}

Printer::~Printer() {
    abortDoc();
}

const Class& Printer::classObject() const {
    static const Class c("Printer", {&objectClass()});
    return c;
}

bool Printer::setSettings(const PrinterSettings& settings) {
    if (printing())
        return false;
    settings_ = settings;
    return true;
}

std::shared_ptr<PS> Printer::presentationSpace() {
    if (!device_)
        device_ = std::make_shared<PageDevice>(*this);
    return make<PS>(device_);
}

std::string Printer::targetFile() const {
    return settings_.outputFile.empty() ? defaultPdfFile() : settings_.outputFile;
}

std::string Printer::ownFileStem() const {
    return ownFolder_ + fileNameOf(title_) + " " + started_;
}

bool Printer::placeOwnFile(const std::string& file) {
    for (int n = 1; n < 1000; ++n) {
        std::string name = ownFileStem() + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".pdf";
        if (::link(file.c_str(), name.c_str()) == 0) {
            std::remove(file.c_str());
            output_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool Printer::fail(std::string reason) {
    abortDoc();
    error_ = std::move(reason);
    return false;
}

bool Printer::startDoc(const std::string& title) {
    abortDoc();
    error_.clear();
    output_.clear();
    title_ = title.empty() ? std::string("Vorovoz") : title;
    // Every printout is made as a PDF file first; without a writer no file is begun at all.
    if (!hasPdfWriter())
        return fail("Der Druck kann nicht begonnen werden: es ist keine PDF-Ausgabe eingerichtet."_cp);
    if (isPdf() && targetFile().empty()) {
        ownFolder_ = files::osPath(dirs::documents());
        started_ = timeForFileName();
        if (ownFolder_.empty())
            return fail("Es ist kein Ordner für Dokumente bekannt."_cp);
        ::mkdir(ownFolder_.c_str(), 0777);
        tempFile_ = makeUniqueFile(ownFolder_ + ".vorovoz-print-XXXXXX", 0);
        if (tempFile_.empty())
            return fail("Im Ordner "_cp + cp850::fromUtf8(ownFolder_) +
                        " kann nicht geschrieben werden: "_cp + systemError());
    } else if (isPdf()) {
        ownFolder_.clear();
        std::filesystem::path target(targetFile());
        std::string dir = target.parent_path().string();
        tempFile_ = makeUniqueFile(
            (dir.empty() ? std::string() : dir + "/") + "." + target.filename().string() + ".XXXXXX", 0);
        if (tempFile_.empty())
            return fail("Die Datei "_cp + cp850::fromUtf8(target.string()) +
                        " kann nicht geschrieben werden: "_cp + systemError());
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = tmp && *tmp ? tmp : "/tmp";
        tempFile_ = makeUniqueFile(dir + "/vorovoz-print-XXXXXX.pdf", 4);
        if (tempFile_.empty())
            return fail("Der Druck kann nicht vorbereitet werden: "_cp + systemError());
    }
    writer_ = startPdfFile(tempFile_, paperExtent(settings_.paper, settings_.orientation), title_);
    if (!writer_)
        return fail("Der Druck kann nicht begonnen werden."_cp);
    return true;
}

bool Printer::newPage() {
    if (!writer_)
        return fail("Es ist kein Druck begonnen."_cp);
    if (!writer_->newPage())
        return fail("Die neue Seite kann nicht begonnen werden."_cp);
    return true;
}

bool Printer::endDoc() {
    if (!writer_)
        return fail("Es ist kein Druck begonnen."_cp);
    bool written = writer_->finish();
    writer_.reset();
    if (!written)
        return fail("Die Druckdatei kann nicht vollständig geschrieben werden."_cp);
    std::string file = std::exchange(tempFile_, {});
    if (isPdf() && !ownFolder_.empty()) {
        if (!placeOwnFile(file)) {
            std::string reason = systemError();
            std::remove(file.c_str());
            return fail("Die Datei "_cp + cp850::fromUtf8(ownFileStem()) +
                        ".pdf kann nicht geschrieben werden: "_cp + reason);
        }
        return true;
    }
    if (isPdf()) {
        std::string target = targetFile();
        if (std::rename(file.c_str(), target.c_str()) != 0) {
            std::string reason = systemError();
            std::remove(file.c_str());
            return fail("Die Datei "_cp + cp850::fromUtf8(target) + " kann nicht geschrieben werden: "_cp +
                        reason);
        }
        output_ = target;
        return true;
    }
    std::string reason;
    bool accepted = submitToPrinter(devName_, file, title_, reason);
    std::remove(file.c_str());
    if (!accepted)
        return fail("Der Drucker "_cp + devName_ + " nimmt den Druck nicht an: "_cp + reason);
    output_ = devName_;
    return true;
}

void Printer::abortDoc() {
    writer_.reset();
    if (!tempFile_.empty()) {
        std::remove(tempFile_.c_str());
        tempFile_.clear();
    }
}

}  // namespace host
