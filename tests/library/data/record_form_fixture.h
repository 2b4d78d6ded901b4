#pragma once
// What the tests of a record form share: the fixture every record form's test starts from, and the
// forms the shared record cycle runs on, each behind a small adapter. A form is the record dialog
// or the data view on a supplier table (DBF with an NTX index on the name) in a temporary data
// directory, with real single-line entries for the name and the postcode bound to the fields and
// driven through the input layer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/controls/vkSLE.h"
#include "library/data/vkDataDialog.h"
#include "library/data/vkSdiView.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/settings.h"
#include "platform/gui/dialog.h"
#include "platform/gui/input.h"
#include "platform/threads/settle.h"
#include "tests/library/data/data_test_support.h"

namespace record_form {

// Deleted records hidden, overstrike mode; at the end the form is taken down before every work
// area closes.
class RecordFormTest : public data_test::DataTest {
protected:
    static constexpr int kHome = 0x10024;

    void SetUp() override {
        DataTest::SetUp();
        host::settings::setDeleted(true);
        // The first query of the process switches insert mode on; make that happen now, so that every
        // test types in overstrike mode whether it runs alone or after others.
        SETINSERTMODE();
        SETINSERTMODE(false);
    }
    void TearDown() override {
        destroyForm();
        host::test::settle();
        host::db::closeAll();
        DataTest::TearDown();
    }
    virtual void destroyForm() = 0;

    // Types over the start of the entry, after the events the last operation queued (as the event
    // loop would handle them before the user's next key).
    static void typeInto(const std::shared_ptr<vkSLE>& entry, const std::string& text) {
        host::test::settle();
        entry->SetFocus();
        host::test::settle();
        host::input::key(kHome);
        for (char c : text)
            host::input::key(static_cast<unsigned char>(c));
        host::test::settle();
    }

    static std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }
    static std::string shown(const std::shared_ptr<vkSLE>& entry) { return trimmed(entry->text()); }

    // A field of a record of LIEF as the file holds it, read through a work area of its own.
    host::Value stored(uint32_t recno, const std::string& field) {
        int before = host::db::selected();
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTo(recno);
        host::Value value = host::db::area().fieldGet(field);
        host::db::close();
        host::db::select(before);
        return value;
    }
    std::string storedText(uint32_t recno, const std::string& field) {
        return trimmed(stored(recno, field).text());
    }
};

// --- The forms ---------------------------------------------------------------------------------------

// The record dialog with the entries on its drawing area.
struct DialogForm {
    static constexpr const char* kName = "RecordDialog";
    std::shared_ptr<vkDataDialog> dialog;
    std::shared_ptr<vkSLE> name, plz;

    void setUp() {}
    void destroy() {
        if (dialog)
            dialog->Destroy();
    }
    // Connected to LIEF, with the entries, every change state reported to `report`, shown.
    void open(const host::Block& report) {
        dialog = host::make<vkDataDialog>();
        ASSERT_EQ(dialog->ConnectDB(host::Value("LIEF")), 1);
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({400, 300}));
        host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
        name = vkSLE::New(area, {}, host::Value::array({80, 200}), host::Value::array({120, 20}));
        name->dataLink(host::db::fieldBlock("LIEFNAME", 1));
        name->Create();
        plz = vkSLE::New(area, {}, host::Value::array({80, 170}), host::Value::array({120, 20}));
        plz->dataLink(host::db::fieldBlock("PLZ", 1));
        plz->Create();
        dialog->ChangeState(report);
        dialog->Show();
    }
    // A further entry with the binding, after the others in the form's list.
    std::shared_ptr<vkSLE> addEntry(const host::Block& binding) {
        host::Value area(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
        auto sle = vkSLE::New(area, {}, host::Value::array({80, 140}), host::Value::array({120, 20}));
        sle->dataLink(binding);
        sle->Create();
        dialog->RegisterControl(sle);
        return sle;
    }
    host::ObjectRef object() const { return host::ObjectRef(dialog); }
    vkNavigateDB& navigator() { return *dialog; }

    bool write(bool validate = true) { return dialog->writeData(validate); }
    bool append() { return dialog->appendData(); }
    bool appendAsking() { return dialog->appendData(true); }
    void undo() { dialog->UndoAll(); }
    bool remove() { return dialog->deleteData(false); }
    // Moves to the next record and shows it.
    void next() { dialog->Skip(1); }
    bool setReadOnly(bool on) { return dialog->SetReadOnly(on); }
    int changeState() { return dialog->GetChangeState(); }
    bool appendMode() { return dialog->IsAppendMode(); }
};

// The data view in the drawing area of a host dialog, with the entries on the view.
struct ViewForm {
    static constexpr const char* kName = "DataView";
    std::shared_ptr<host::Dialog> host;
    std::shared_ptr<vkSdiView> view;
    std::shared_ptr<vkSLE> name, plz;

    void setUp() {
        host = host::make<host::Dialog>();
        host->init({}, {}, host::PointF{10, 10}, host::SizeF{400, 300}, {}, true);
        host->create();
    }
    void destroy() {
        if (view)
            view->Destroy();
        if (host)
            host->destroy();
    }
    // A view on the host dialog, not yet created.
    void make(const host::Value& aSize = {}) {
        view = host::make<vkSdiView>(host::Value(host), host::Value(), host::Value(), aSize);
    }
    std::shared_ptr<vkSLE> entry(double y, const std::string& field) {
        return entry(y, host::db::fieldBlock(field, 1));
    }
    std::shared_ptr<vkSLE> entry(double y, const host::Block& binding) {
        auto sle = vkSLE::New(host::Value(std::static_pointer_cast<host::Object>(view)), {},
                              host::Value::array({80, y}), host::Value::array({120, 20}));
        sle->dataLink(binding);
        sle->Create();
        return sle;
    }
    // Connected to LIEF, with the entries, every change state reported to `report`, shown.
    void open(const host::Block& report) {
        make();
        ASSERT_EQ(view->ConnectDb(host::Value("LIEF")), 1);
        view->Create(host::Value(host));
        name = entry(200, "LIEFNAME");
        plz = entry(170, "PLZ");
        view->ChangeState(report);
        view->Show();
    }
    std::shared_ptr<vkSLE> addEntry(const host::Block& binding) {
        auto sle = entry(140, binding);
        view->RegisterControl(sle);
        return sle;
    }
    host::ObjectRef object() const { return host::ObjectRef(view); }
    vkNavigateDB& navigator() { return *view; }

    bool write(bool validate = true) { return view->WriteData(validate); }
    bool append() { return view->AppendData(); }
    bool appendAsking() { return view->Append(true); }
    void undo() { view->UndoAll(); }
    bool remove() { return view->DeleteData(false); }
    // Moves to the next record and shows it.
    void next() {
        view->Skip(1);
        view->ReadData();
    }
    bool setReadOnly(bool on) { return view->SetReadOnly(on); }
    int changeState() { return view->GetChangeState(); }
    bool appendMode() { return view->IsAppendMode(); }
};

// One form on suppliers indexed by name; each change state from the form's opening on is recorded.
template <class Form>
class FormTest : public RecordFormTest {
protected:
    Form form;
    std::vector<int> states;

    void SetUp() override {
        RecordFormTest::SetUp();
        form.setUp();
    }
    void destroyForm() override { form.destroy(); }

    void openForm(const std::vector<std::string>& names = {"Alpha", "Beta", "Gamma"}) {
        makeSuppliers(names);
        ASSERT_TRUE(host::db::area().createIndex("LIEFNAME", "", "LIEFNAME"));
        host::db::area().goTop();
        form.open(host::Block([this](const host::Args& a) {
            states.push_back(int(host::arg(a, 1).number()));
            return host::Value();
        }));
        host::test::settle();
    }

    // Another station on the form's table: a second area with the table's index, as every station
    // that writes the table opens it (one written without its index leaves that index behind, and
    // the form's next save is refused for it).
    int otherStation() {
        int other = secondArea();
        EXPECT_TRUE(host::db::area(other).addIndex("LIEFNAME"));
        return other;
    }
};

}  // namespace record_form
