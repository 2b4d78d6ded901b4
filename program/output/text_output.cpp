#include "program/output/text_output.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "library/application/message_boxes.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/gui/clipboard.h"
#include "platform/sys/programs.h"
#include "program/output/list_bodies.h"
#include "program/output/list_frame.h"
#include "program/output/output_values.h"
#include "program/services/file_operation.h"
#include "program/services/settings_keys.h"

namespace vorovoz::output {

std::string textHeader(const std::string& headerText) {
    TextList out;
    out.line("QUORVANT V. 1.1");
    out.line();
    out.line(dateLine(headerText));
    out.line();
    return out.text;
}

std::optional<std::string> listText(const OutputChoice& choice, const std::vector<host::ObjectRef>& buttons) {
    TextList out;
    out.text = textHeader(ini::read(ini::kRemark));
    BlockedButtons blocked(buttons, true);
    Progress progress("Liste wird generiert", "Liste wird generiert (");
    out.progress = &progress;
    AreaFreeze frozen;
    // A walk stopped by an error of a file gives part of a list, which is not handed on (the error's
    // box said what happened).
    FileOperation listing(FileOperation::Kind::look);
    switch (listBody(choice)) {
        case Body::users:
            textUserList(out);
            break;
        case Body::suppliers:
            textSupplierList(out);
            break;
        case Body::groups:
            textGroupList(out, choice);
            break;
        case Body::letter:
            if (textRequestLetter(out) < 0)
                return std::nullopt;
            break;
        case Body::requestList:
            textRequestList(out);
            break;
        case Body::comparison:
            textPriceComparison(out, choice);
            break;
        case Body::offerList:
            textOfferList(out);
            break;
        case Body::none:
            break;
    }
    if (!listing.errors().empty())
        return std::nullopt;
    return out.text;
}

namespace {

// $XDG_CACHE_HOME when it is an absolute name, else ~/.cache, with a folder of the program's own.
std::string listFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/vorovoz";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir ? user->pw_dir : "";
    }
    return std::string(home) + "/.cache/vorovoz";
}

// Each missing folder of the path is made open to the user alone from its first moment, as the cache
// folder of a user's programs should be: one made wider and narrowed afterwards is open to others
// in between. A folder that is there already answers EEXIST and is left as it is.
void makeMissingOwnFolders(const std::string& path) {
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(path)) {
        made /= part;
        ::mkdir(made.c_str(), 0700);
    }
}

// Makes the folder when it is missing; answers "" when it is the user's own folder, open to the user
// alone, else why it cannot be used. A folder another user made first at that name (in a cache
// folder others may write to) would let them read or swap the lists, so it is not used at all.
std::string ownFolderProblem(const std::string& path) {
    makeMissingOwnFolders(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return host::cp850::fromUtf8(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return "Der Ordner "_cp + host::cp850::fromUtf8(path) + " ist kein Ordner"_cp;
    if (st.st_uid != ::geteuid())
        return "Der Ordner "_cp + host::cp850::fromUtf8(path) + " gehört einem anderen Benutzer"_cp;
    // A folder made by an older build may be readable by others; the lists are the user's.
    if ((st.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return host::cp850::fromUtf8(std::strerror(errno));
    return {};
}

}  // namespace

std::string writeListFile(const std::string& cp850Text, std::string& error) {
    const std::string folder = listFolder();
    error = ownFolderProblem(folder);
    if (!error.empty())
        return {};
    const std::string name = folder + "/LISTE.TXT";
    std::string temp = folder + "/.LISTE-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = host::cp850::fromUtf8(std::strerror(errno));
        return {};
    }
    std::string utf8 = host::cp850::toUtf8(cp850Text);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < utf8.size()) {
        ssize_t n = ::write(fd, utf8.data() + done, utf8.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += std::size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    int reason = errno;
    ok = ::close(fd) == 0 && ok;
    // The rename replaces the list of the time before whole, and a link of that name rather than
    // what it points at.
    if (ok && ::rename(temp.c_str(), name.c_str()) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        error = host::cp850::fromUtf8(std::strerror(reason ? reason : errno));
        std::remove(temp.c_str());
        return {};
    }
    return name;
}

bool copyToClipboard(const std::string& cp850Text, const std::string& what) {
    if (!host::copyText(cp850Text)) {
        ERRORBOX(host::Value("Die Zwischenablage ist nicht verfügbar"_cp));
        return false;
    }
    std::size_t lines = 0;
    for (std::size_t at = cp850Text.find('\n'); at != std::string::npos; at = cp850Text.find('\n', at + 1))
        ++lines;
    // Otherwise the bar would still show an earlier "Gedruckt …" as if it were this command's doing.
    SETSTATUSMESSAGE(host::Value(what + " in die Zwischenablage kopiert ("_cp + std::to_string(lines) +
                                 (lines == 1 ? " Zeile)" : " Zeilen)")),
                     host::Value(), host::Value(3000));
    return true;
}

void deliverText(const std::string& cp850Text, const std::string& destination, const std::string& editor) {
    if (destination == "C") {
        copyToClipboard(cp850Text, "Liste");
        return;
    }
    std::string error;
    std::string file = writeListFile(cp850Text, error);
    if (file.empty()) {
        ERRORBOX(host::Value("Die Liste kann nicht geschrieben werden;"_cp + error));
        return;
    }
    const std::string shown = "die Liste steht in der Datei "_cp + host::cp850::fromUtf8(file);
    if (editor.empty()) {
        INFOBOX(host::Value("Kein Editor eingestellt; "_cp + shown));
        return;
    }
    std::string program = host::programs::findProgram(editor);
    if (program.empty()) {
        ERRORBOX(host::Value("Der Editor "_cp + editor + " ist nicht zu finden oder nicht ausführbar; "_cp +
                             shown));
        return;
    }
    // The name as the file system gives it: in code page 850 a home folder's name may not survive.
    if (int reason = host::programs::startFile(program, {file}); reason != 0)
        ERRORBOX(host::Value("Der Editor "_cp + editor + " kann nicht gestartet werden: "_cp +
                             host::cp850::fromUtf8(std::strerror(reason)) + "; "_cp + shown));
}

}  // namespace vorovoz::output
