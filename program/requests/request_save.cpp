// Saving a request: the remark as hard lines, the next request number drawn from the counter
// ANFRNR.DBF under its record lock, then the record cycle of the dialog.

#include "library/application/message_boxes.h"
#include "library/data/table_open.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/requests/remark_wrap.h"
#include "program/requests/request_window.h"

namespace vorovoz {
namespace {

constexpr int kLastNumber = 999999;

std::string sixDigits(int number) {
    std::string digits = std::to_string(number);
    return std::string(6 - std::min<std::size_t>(6, digits.size()), '0') + digits;
}

}  // namespace

std::optional<int> VOROVOZ::drawNumber() {
    int own = dbSelect();
    if (!DBOPEN(host::Value(), host::Value(), host::Value("ANFRNR.DBF"))) {
        // DBOPEN has told the user why; the request stays unsaved and unnumbered.
        host::db::select(own);
        return std::nullopt;
    }
    int counter = host::db::selected();
    host::db::WorkArea& area = host::db::area(counter);
    std::optional<int> number;
    if (area.eof()) {
        ERRORBOX(
            "Der Nummernzähler ANFRNR.DBF enthält keinen Satz.;Die Vorovoz kann nicht numeriert werden."_cp,
            "Vorovoz Nr.");
    } else if (!area.lockRecord()) {
        ERRORBOX("Kann Satzsperre nicht durchführen!"_cp, "Satzsperre");
    } else {
        // Read the counter again under the lock: the value read when the table opened may be one
        // another station has drawn since.
        area.skip(0);
        int next = int(area.fieldGet("ANFRNR").number()) + 1;
        if (next > kLastNumber) {
            ERRORBOX("Alle sechsstelligen Vorovoz-Nummern sind vergeben.", "Vorovoz Nr.");
        } else if (area.fieldPut("ANFRNR", next) && area.commit()) {
            // Committed before the lock goes: the next station to lock the counter reads this value.
            number = next;
        } else {
            ERRORBOX("Der Nummernzähler ANFRNR.DBF kann nicht geschrieben werden."_cp, "Vorovoz Nr.");
        }
        area.unlockRecord(area.recno());
    }
    host::db::close(counter);
    host::db::select(own);
    return number;
}

bool VOROVOZ::writeRequest() {
    std::weak_ptr<host::Object> weak = shared_from_this();
    host::Block storeRemark([weak](const host::Args&) {
        if (auto self = std::dynamic_pointer_cast<VOROVOZ>(weak.lock()))
            self->mle("mleBem")->GetData();
        return host::Value();
    });
    bool written = writeData(host::Value(), host::Value(), host::Value(), host::Value(storeRemark));
    vkDialog::SetFocus();
    return written;
}

void VOROVOZ::VorovozSave() {
    host::ObjectRef failed;
    if (!ValidateAll(&failed)) {
        if (failed)
            vkDialog::SetFocus(failed);
        return;
    }
    auto remark = mle("mleBem");
    remark->SetData(hardWrap(remark->text(), {[&](int pos) { return remark->lineFromChar(pos); },
                                              [&](int line) { return remark->charFromLine(line); }}));
    if (host::text::trimRight(sle("Anfrnr")->text()).empty()) {
        std::optional<int> number = drawNumber();
        if (!number)
            return;
        sle("Anfrnr")->SetData(sixDigits(*number));
    }
    writeRequest();
}

}  // namespace vorovoz
