#include "program/output/text_output.h"

#include <fcntl.h>
#include <stdlib.h>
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
#include "program/shell/settings_keys.h"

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

std::string writeListFile(const std::string& cp850Text, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/LISTE-XXXXXX.TXT";
    int fd = mkostemps(name.data(), 4, O_CLOEXEC);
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
    if (!ok) {
        error = host::cp850::fromUtf8(std::strerror(reason ? reason : errno));
        std::remove(name.c_str());
        return {};
    }
    return std::filesystem::absolute(name).string();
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
}

}  // namespace vorovoz::output
