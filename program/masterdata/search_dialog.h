#pragma once
// The record search SUCHEN (layout _SUCHEN), opened modally by SEEKRECORD over the selected work
// area with the caller's search definitions. The index search lists every record whose key in the
// chosen order begins with the typed key; the full-text search (normal mode only) lists every
// record whose first shown field contains it. Taking a row moves the work area there; nothing
// else moves it: each search puts the order and record back and keeps the area's record forms
// from following meanwhile.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program/forms/form_layout.h"

class vkProgressItem;
namespace host::db {
class WorkArea;
}

namespace vorovoz {

class SUCHEN : public FormLayout<vkDialog> {
public:
    explicit SUCHEN(const DialogArgs& args);
    const host::Class& classObject() const override;
    // The actions of the entry, the list and the buttons (they hold the dialog weakly, so they are
    // made once the dialog is owned).
    void init();

    // Created hidden (ShowModal shows it); needs dataDialog and suchModus.
    void create();
    // Every key the entry received, after the entry applied it.
    void handleKey(int nKey);
    // Enter in the entry is the search's own key (handleKey): it never moves the focus on to the
    // next field, as it does in the other forms, so that an empty key leaves the caret where the
    // user types.
    void Keyboard(int nKey) override;
    // One search with the definition of the order box and the entry's text.
    void seek();
    // Ends the dialog with true on the first marked row's record.
    void goTo();

    // The SEEK setting: exactly "NORMAL" is the normal mode.
    std::string suchModus;
    // The caller, whose aSuchen the dialog reads.
    host::ObjectRef dataDialog;
    // Of the definition of the last search.
    host::Value fieldList;
    int indexOrder = 0;
    host::Value transform;

    // Rows of the last search that found something: {text, record number}.
    const std::vector<std::pair<std::string, std::uint32_t>>& found() const { return aFound; }

private:
    using FoundRows = std::vector<std::pair<std::string, std::uint32_t>>;

    bool normalMode() const { return suchModus == "NORMAL"; }
    // The steps of a search: the row of the order chosen in the box (nothing when none is), the
    // buttons and progress item while it runs, and the rows found in the search's own area.
    host::Value chosenDefinition();
    std::shared_ptr<vkProgressItem> beginSearch();
    FoundRows searchArea(const std::string& key, const std::shared_ptr<vkProgressItem>& progress);
    FoundRows fullTextRows(host::db::WorkArea& area, const std::string& key,
                           const std::shared_ptr<vkProgressItem>& progress);
    FoundRows indexRows(host::db::WorkArea& area, const std::string& key);
    host::ArrayRef definitions() const;
    void arrayToListBox();
    void notFound(const std::string& caption, const std::string& key);
    host::Block action(void (SUCHEN::*method)());
    // Runs a search, or the taking of a row, as an operation of the caller's window on its files
    // (of its own where the caller is no record window): the first error of a file it meets is
    // told in a box of its own, every time, and the files it met it in are opened again before
    // the user searches again in the open dialog, as the box asks.
    void asOperation(const std::function<void()>& step);
    // The number of the area the search works on now (see areaHolder).
    int searchedArea() const { return areaHolder ? *areaHolder : nArea; }

    FoundRows aFound;
    // The area selected when the caller opened the dialog, and the caller's variable that holds its
    // number where the caller keeps it: the caller opens its table again in another area after a
    // file's error, and the search follows it there.
    int nArea = 0;
    const int* areaHolder = nullptr;
    std::shared_ptr<host::Value> orderCaption = std::make_shared<host::Value>("");
};

// _SUCHEN: the search form.
const LayoutTable& searchLayout();

// Opens the search over the selected work area with the caller's definitions; true when the user
// took a record, nothing otherwise.
host::Value SEEKRECORD(const host::ObjectRef& oCaller);

}  // namespace vorovoz
