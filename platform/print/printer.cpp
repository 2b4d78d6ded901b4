#include "platform/print/printer.h"

#include <fcntl.h>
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
#include "platform/sys/files.h"

namespace host {

namespace {

std::string& defaultPdfSetting() {
    static std::string path;
    return path;
}

// Creates an empty file of a unique name from `pattern` (ending in "XXXXXX" plus `suffixLength`
// characters), exclusively, so that no link of that name is followed; answers its descriptor (-1
// when it cannot be made) and leaves its name in `pattern`. The file is written through this
// descriptor alone: in a folder where others may remove names, the name can be swapped for a link
// to another file at any moment, the descriptor cannot.
int makeUniqueFile(std::string& pattern, int suffixLength) {
    return mkstemps(pattern.data(), suffixLength);
}

// Whether `name` is still the file open at `fd`, not something put in its place meanwhile.
bool stillNamesFile(const std::string& name, int fd) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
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

std::function<void(const std::string&)>& placingHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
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

bool Printer::placeOwnFile() {
    for (int n = 1; n < 1000; ++n) {
        std::string name = ownFileStem() + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".pdf";
        if (files::placeOpenFile(tempFd_, AT_FDCWD, name, true)) {
            output_ = name;
            return true;
        }
        if (files::lastError() != EEXIST)
            return false;
    }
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
        tempFile_ = ownFolder_ + ".vorovoz-print-XXXXXX";
        tempFd_ = makeUniqueFile(tempFile_, 0);
        if (tempFd_ < 0)
            return fail("Im Ordner "_cp + cp850::fromUtf8(ownFolder_) +
                        " kann nicht geschrieben werden: "_cp + systemError());
    } else if (isPdf()) {
        ownFolder_.clear();
        std::filesystem::path target(targetFile());
        std::string dir = target.parent_path().string();
        tempFile_ = (dir.empty() ? std::string() : dir + "/") + "." + target.filename().string() + ".XXXXXX";
        tempFd_ = makeUniqueFile(tempFile_, 0);
        if (tempFd_ < 0)
            return fail("Die Datei "_cp + cp850::fromUtf8(target.string()) +
                        " kann nicht geschrieben werden: "_cp + systemError());
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = tmp && *tmp ? tmp : "/tmp";
        tempFile_ = dir + "/vorovoz-print-XXXXXX.pdf";
        tempFd_ = makeUniqueFile(tempFile_, 4);
        if (tempFd_ < 0)
            return fail("Der Druck kann nicht vorbereitet werden: "_cp + systemError());
    }
    writer_ = startPdfFile(tempFd_, paperExtent(settings_.paper, settings_.orientation), title_);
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
        return fail(
            "Die Druckdatei kann nicht vollständig geschrieben werden (ist der Datenträger voll?)."_cp);
    // In a folder others share, the printout takes the place only of a file the user may write,
    // and those who could read that file, or read what the folder gives new files, read it too.
    if (isPdf() && ownFolder_.empty() && !files::takeOverAccess(tempFd_, targetFile())) {
        std::string reason = cp850::fromUtf8(std::strerror(files::lastError()));
        return fail("Die Datei "_cp + cp850::fromUtf8(targetFile()) + " kann nicht geschrieben werden: "_cp +
                    reason);
    }
    // On the disk before it takes the place of an earlier printout, so that a crash leaves the old
    // one or the new one whole.
    if (::fsync(tempFd_) != 0)
        return fail("Die Druckdatei kann nicht vollständig geschrieben werden: "_cp + systemError());
    const std::string replaced = "Die Druckdatei wurde während des Drucks durch eine andere Datei ersetzt."_cp;
    if (!stillNamesFile(tempFile_, tempFd_))
        return fail(replaced);
    if (placingHook())
        placingHook()(tempFile_);
    // The file written takes its place through its descriptor: whoever may remove names in the
    // folder could have laid another file or a link at its name since the look above. Its name
    // beside the place goes with abortDoc, where it is still the file.
    if (isPdf() && !ownFolder_.empty()) {
        if (!placeOwnFile()) {
            std::string reason = cp850::fromUtf8(std::strerror(files::lastError()));
            return fail("Die Datei "_cp + cp850::fromUtf8(ownFileStem()) +
                        ".pdf kann nicht geschrieben werden: "_cp + reason);
        }
        abortDoc();
        return true;
    }
    if (isPdf()) {
        std::string target = targetFile();
        std::filesystem::path place(target);
        std::string folder = place.parent_path().string();
        int dir = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Its name beside the place goes with the link into the placing folder, so that a kill
        // there leaves no whole printout under it in a folder others share.
        bool placed = dir >= 0 ? files::placeOpenFile(tempFd_, dir, place.filename().string(), false,
                                                      std::filesystem::path(tempFile_).filename().string())
                               : (files::setLastError(errno), false);
        if (dir >= 0)
            ::close(dir);
        if (!placed) {
            if (files::lastError() == files::kTakenAway)
                return fail(replaced);
            std::string reason = cp850::fromUtf8(std::strerror(files::lastError()));
            return fail("Die Datei "_cp + cp850::fromUtf8(target) + " kann nicht geschrieben werden: "_cp +
                        reason);
        }
        abortDoc();
        output_ = target;
        return true;
    }
    ::close(std::exchange(tempFd_, -1));
    std::string file = std::exchange(tempFile_, {});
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
    if (tempFd_ >= 0) {
        // Only our own unfinished file goes; a name someone put in its place is not ours to remove.
        if (stillNamesFile(tempFile_, tempFd_))
            std::remove(tempFile_.c_str());
        ::close(std::exchange(tempFd_, -1));
    }
    tempFile_.clear();
}

namespace detail {

void setPrintoutPlacingHook(std::function<void(const std::string& written)> hook) {
    placingHook() = std::move(hook);
}

}  // namespace detail

}  // namespace host
