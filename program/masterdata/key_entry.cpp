/*
 * Sets up one entry of a record window as its key field and leaves a validation block on it that
 * looks the padded text up in the window's own table.
 */
#include "program/masterdata/key_entry.h"

#include "library/data/area_bracket.h"
#include "program/services/record_window_functions.h"

namespace vorovoz {

void makeKeyEntry(RecordWindow& window, std::string_view name, int width) {
    auto entry = window.sle(name);
    window.RegisterAppendControl(host::Value(std::static_pointer_cast<host::Object>(entry)));
    entry->SetRequired(true);
    std::weak_ptr<vkSLE> weakEntry = entry;
    // Needs a window already owned by a shared_ptr, so not one still in its constructor.
    std::weak_ptr<host::Object> weakWindow = window.shared_from_this();
    entry->PostValidate(host::Block([weakEntry, weakWindow, width](const host::Args&) {
        auto self = std::dynamic_pointer_cast<RecordWindow>(weakWindow.lock());
        auto key = weakEntry.lock();
        if (!self || !key)
            return host::Value(true);
        std::string text = key->text();
        // With width 4, "AB " becomes "AB" and then "AB" plus two blanks; for blank text npos + 1
        // is 0, so everything is erased and four blanks are looked up.
        text.erase(text.find_last_not_of(' ') + 1);
        text.resize(std::size_t(width), ' ');
        // The window's own table, whichever area happens to be selected when the entry validates.
        AreaBracket area(self->dbSelect());
        return host::Value(ISINDEXUNIQUE(1, host::Value(text)));
    }));
}

}  // namespace vorovoz
