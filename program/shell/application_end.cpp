#include "program/shell/application_end.h"

#include "program/forms/record_window.h"

namespace vorovoz {

host::Value endApplication(vkApp& app) {
    // Ending destroys the child windows without their close query: unsaved edits would be lost
    // without a word.
    for (const auto& child : app.drawingArea()->childList())
        if (auto window = std::dynamic_pointer_cast<RecordWindow>(child); window && window->status() == 1)
            if (!window->saveBeforeClose())
                return host::Value(false);
    return app.AppQueryClose();
}

}  // namespace vorovoz
