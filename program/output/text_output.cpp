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
#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/gui/clipboard.h"
#include "platform/sys/programs.h"
#include "program/output/list_bodies.h"
#include "program/output/list_frame.h"
#include "program/output/output_values.h"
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

bool makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!error || std::filesystem::is_directory(path)) {
        // A folder made by an older build may be readable by others; the lists are the user's.
        ::chmod(path.c_str(), 0700);
        return std::filesystem::is_directory(path);
    }
    errno = error.value();
    return false;
}

}  // namespace

std::string writeListFile(const std::string& cp850Text, std::string& error) {
    const std::string folder = listFolder();
    if (!makeFolder(folder)) {
        error = host::cp850::fromUtf8(std::strerror(errno));
        return {};
    }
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

void deliverText(const std::string& cp850Text, const std::string& destination, const std::string& editor) {
    if (destination == "C") {
        if (!host::copyText(cp850Text))
            ERRORBOX(host::Value("Die Zwischenablage ist nicht verfügbar"_cp));
        return;
    }
    std::string error;
    std::string file = writeListFile(cp850Text, error);
    if (file.empty()) {
        ERRORBOX(host::Value("Die Liste kann nicht geschrieben werden;"_cp + error));
        return;
    }
    if (!editor.empty() && host::programs::isExecutableFile(editor))
        host::programs::start(editor, {host::cp850::fromUtf8(file)});
    else
        INFOBOX(host::Value("Kein Editor eingestellt; die Liste steht in der Datei "_cp +
                            host::cp850::fromUtf8(file)));
}

}  // namespace vorovoz::output
