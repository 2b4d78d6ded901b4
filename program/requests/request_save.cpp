// Saving a request: the remark as hard lines, the next request number drawn from the counter
// ANFRNR.DBF under its record lock, then the record cycle of the dialog.

#include "library/application/message_boxes.h"
#include "library/data/table_open.h"
#include "platform/core/literal.h"
#include "platform/core/text.h"
#include "platform/db/database.h"
#include "program/requests/remark_wrap.h"
#include "program/requests/request_counter.h"
#include "program/requests/request_window.h"

namespace vorovoz {
namespace {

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
    // A second area on the requests, so that reading their numbers leaves the window's record; in
    // the order of their numbers, where the highest is the last key.
    if (!DBOPEN(host::Value(), host::Value(), host::Value("VOROVOZ.DBF"), host::Value(), host::Value(),
                host::Value(true), host::Value(false))) {
        host::db::close(counter);
        host::db::select(own);
        return std::nullopt;
    }
    int requests = host::db::selected();
    if (!host::db::area(requests).addIndex("VOROVOZ1.NTX")) {
        host::db::close(requests);
        host::db::close(counter);
        host::db::select(own);
        ERRORBOX("Die Indexdatei VOROVOZ1.NTX kann nicht geöffnet werden."_cp, "Fehler");
        return std::nullopt;
    }
    // Another program that appended requests without their keys (an import) left VOROVOZ1.NTX
    // without them: its last key is then not the highest number, and the number of such a request
    // would be given a second time. The requests are then read one by one, in no order. The
    // window's own area, open before that write, tells it; an area opened after it may not.
    if (host::db::area(own).writtenByOthers() || host::db::area(requests).writtenByOthers())
        host::db::area(requests).setOrder(0);
    CounterDraw draw = drawFromCounter(host::db::area(counter), host::db::area(requests));
    host::db::close(requests);
    host::db::close(counter);
    host::db::select(own);
    // Told only now: a box shown under the counter's lock would hold up every other station's save.
    if (!draw.number)
        ERRORBOX(draw.message, draw.title);
    return draw.number;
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

bool VOROVOZ::VorovozSave() {
    // A save that meets a file another program replaced or wrote, or an index found damaged (also
    // by the numbering's own look at the requests, or the group's lookup), opens the files it met it
    // in again. The request keeps a number it drew, as after any failed write: the next save stores
    // it under that number and draws none.
    return onFiles(FileOperation::Kind::save, [this] {
        host::ObjectRef failed;
        if (!ValidateAll(&failed)) {
            if (failed)
                vkDialog::SetFocus(failed);
            return false;
        }
        auto remark = mle("mleBem");
        remark->SetData(hardWrap(remark->text(), {[&](int pos) { return remark->lineFromChar(pos); },
                                                  [&](int line) { return remark->charFromLine(line); }}));
        return numberAndWrite();
    });
}

bool VOROVOZ::numberAndWrite() {
    if (host::text::trimRight(sle("Anfrnr")->text()).empty()) {
        std::optional<int> number = drawNumber();
        if (!number)
            return false;
        sle("Anfrnr")->SetData(sixDigits(*number));
    }
    return writeRequest();
}

}  // namespace vorovoz
