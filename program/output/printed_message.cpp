/*
 * Words the status line for a printed file and measures it against the bar. printedMessage tries
 * ever shorter folder tails and leaves the measuring to its predicate, whose signature
 * fitsStatusLine matches.
 */
#include "program/output/printed_message.h"

#include <filesystem>
#include <memory>

#include "library/bars/vkStatusBar.h"
#include "library/bars/vkTextItem.h"
#include "library/dialogs/app_functions.h"
#include "platform/core/cp850.h"
#include "platform/core/literal.h"
#include "platform/gfx/font.h"
#include "platform/gfx/ps.h"
#include "platform/gui/static.h"

namespace vorovoz::output {

std::string printedMessage(const std::string& file, const std::function<bool(const std::string&)>& fits) {
    std::filesystem::path path(file);
    const std::string start =
        "Gedruckt: "_cp + host::cp850::fromUtf8(path.filename().string()) + " im Ordner "_cp;
    // Converted before any cutting: code page 850 has one byte per character, so substr cannot
    // split an umlaut.
    const std::string folder = host::cp850::fromUtf8(path.parent_path().string());
    if (fits(start + folder))
        return start + folder;
    const std::string cut = "...";
    // Whole folders first, so that no name is shown broken while a shorter tail would do.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        if (fits(start + cut + folder.substr(at)))
            return start + cut + folder.substr(at);
    // For /home/anna/Drucke the loop above tries .../anna/Drucke and .../Drucke; this one goes on
    // with ...Drucke, then ...rucke. Without a slash, npos + 1 wraps to 0.
    for (std::size_t at = folder.rfind('/') + 1; at < folder.size(); ++at)
        if (fits(start + cut + folder.substr(at)))
            return start + cut + folder.substr(at);
    // Returned without asking fits, so it can still be too wide.
    return start + cut;
}

bool fitsStatusLine(const std::string& message) {
    auto bar = std::dynamic_pointer_cast<vkStatusBar>(APPSTATUSBAR());
    auto item = bar ? std::dynamic_pointer_cast<vkTextItem>(bar->oMsgItem) : nullptr;
    std::shared_ptr<host::Static> field = item ? item->TextStatic() : nullptr;
    std::shared_ptr<host::PS> ps = field ? field->lockPS() : nullptr;
    // A null at any step above ends here, with nothing to unlock.
    if (!ps)
        return true;
    ps->setFont(host::Font::fromCompoundName(field->fontCompoundName()).value_or(host::kDefaultFont));
    // The bar shows every message after a blank.
    host::TextBox box = ps->queryTextBox(" " + message);
    field->unlockPS(ps);
    return box[2].x - box[0].x <= field->currentSize().width;
}

}  // namespace vorovoz::output
