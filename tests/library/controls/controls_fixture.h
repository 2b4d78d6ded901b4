#pragma once
// A dialog on screen with a real supplier table in a temporary data directory, for the edit
// controls: the host lock, a manual clock, typing and clicking through the input layer.

#include <filesystem>
#include <string>
#include <vector>

#include "library/controls/edit_reports.h"
#include "library/dialogs/app_switches.h"
#include "platform/core/literal.h"
#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/work_area.h"
#include "platform/gui/clipboard.h"
#include "tests/library/dialogs/form_fixture.h"
#include "tests/platform/sys/scratch_dir.h"

class ControlsTest : public DialogTest {
protected:
    testing_files::ScratchDir dir{"controlstest"};
    std::shared_ptr<vkDialog> dialog = host::make<vkDialog>();
    std::vector<int> stateCalls;
    std::vector<int> tones;
    host::ScopedMemoryClipboard clipboard;

    ControlsTest() {
        // What a case asserts of the focus must not depend on the cases before it: a window one of
        // them left on the desktop would hold it.
        for (const auto& top : host::AppDesktop()->childList())
            top->destroy();
        drain();
        host::settings::reset();
        host::settings::setDefaultPath(dir.path());
        host::db::select(1);
        SETINSERTMODE(true);
        SetControlTone([this](int f) { tones.push_back(f); });
    }
    ~ControlsTest() override {
        if (dialog->status() == 1)
            dialog->Destroy();
        drain();
        SetControlTone({});
        host::db::closeAll();
        host::settings::reset();
    }

    // A table of suppliers with one record: LIEFNAME C10, PREIS N9.2, DATUM D, AKTIV L, opened.
    void openSuppliers(const std::string& name, double price, host::Date date, bool active) {
        ASSERT_TRUE(host::db::createTable(
            "LIEF",
            {{"LIEFNAME", 'C', 10, 0}, {"PREIS", 'N', 9, 2}, {"DATUM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}}));
        ASSERT_TRUE(host::db::open("LIEF"));
        host::db::WorkArea& area = host::db::area();
        ASSERT_TRUE(area.appendBlank());
        area.fieldPut("LIEFNAME", host::Value(name));
        area.fieldPut("PREIS", host::Value(host::Number{price, 2}));
        area.fieldPut("DATUM", host::Value(date));
        area.fieldPut("AKTIV", host::Value(active));
        ASSERT_TRUE(area.commit());
    }

    // Reads a field from the file again, through a second work area.
    host::Value reread(const std::string& field) {
        int previous = host::db::selected();
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("LIEF", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTop();
        host::Value value = host::db::area().fieldGet(field);
        host::db::close();
        host::db::select(previous);
        return value;
    }

    void showDialog() {
        dialog->EnableAutoScroll(false);
        dialog->Create(host::Value(), host::Value(), host::Value::array({10, 10}),
                       host::Value::array({400, 300}));
    }
    // Shows the dialog; the state callable records each change state from then on.
    void finishDialog() {
        dialog->Show();
        drain();
        dialog->ChangeState(host::Block([this](const host::Args& a) {
            stateCalls.push_back(int(host::arg(a, 1).number()));
            return host::Value();
        }));
    }
    host::Value area() const {
        return host::Value(std::static_pointer_cast<host::Object>(dialog->drawingArea()));
    }

    template <class T>
    std::shared_ptr<T> make(double x, double y, double w = 120, double h = 20) {
        auto control = T::New(area(), {}, host::Value::array({x, y}), host::Value::array({w, h}));
        return control;
    }

    static void type(const std::string& text) {
        for (char c : text)
            host::input::key(static_cast<unsigned char>(c));
        drain();
    }
    static std::string textOf(const host::Value& v) { return v.isText() ? v.text() : "<not a text>"; }
};
