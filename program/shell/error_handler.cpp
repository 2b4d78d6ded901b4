#include "program/shell/error_handler.h"

#include <cstdlib>
#include <iostream>

#include "platform/core/cp850.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/gui/message_box_window.h"

namespace vorovoz {

std::string errorText(const host::Error& error) {
    std::string text = error.description;
    if (!error.fileName.empty())
        text += ";Datei: " + error.fileName;
    text += ";Fehlercode: " + std::to_string(error.genCode);
    if (error.osCode != 0)
        text += ";Systemfehler: " + std::to_string(error.osCode);
    return text;
}

void installStandardErrorHandler(std::function<void(int)> end) {
    if (!end)
        end = [](int status) { std::_Exit(status); };
    host::setErrorHandler([end](const host::Error& error) {
        std::string text = errorText(error);
        std::string line = text;
        for (char& c : line)
            if (c == ';')
                c = ' ';
        std::cerr << "vorovoz: " << host::cp850::toUtf8(line) << std::endl;
        host::alertBox(nullptr, text, {"OK"}, "Fehler");
        // Nothing may take the same error again while the tables are closed.
        host::setErrorHandler({});
        host::db::closeAll();
        end(1);
        return false;
    });
}

}  // namespace vorovoz
