// Record windows arranged by the window menu (side by side, cascaded, restored): a form that fits
// its window shows no scroll bar after any of them, and one that does not fit shows both, the
// vertical one at the end of its range with the form's lower-left corner in the window's.

#include "platform/gui/scroll_bar.h"
#include "program/masterdata/supplier_window.h"
#include "program/masterdata/user_window.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

class ArrangedWindows : public requests_test::RecordWindowTest {
protected:
    // The scroll bars showing in a window's drawing area.
    static int scrollBarsShown(const vkDialog& w) {
        int shown = 0;
        for (const auto& c : w.drawingArea()->childList())
            shown += std::dynamic_pointer_cast<host::ScrollBar>(c) && c->isShowing();
        return shown;
    }
    static std::shared_ptr<host::ScrollBar> verticalBar(const vkDialog& w) {
        for (const auto& c : w.drawingArea()->childList())
            if (auto bar = std::dynamic_pointer_cast<host::ScrollBar>(c);
                bar && bar->type() == host::kScrollVertical)
                return bar;
        return nullptr;
    }
    // The room the form's controls take, with the margins below and left of them, as laid out when
    // the window opened.
    static host::SizeF formSize(vkDialog& w) {
        host::SizeF form;
        auto area = std::dynamic_pointer_cast<host::Window>(w.ClientArea());
        for (const auto& c : area->childList())
            if (c->isVisible()) {
                form.width = std::max(form.width, c->currentPos().x + c->currentSize().width);
                form.height = std::max(form.height, c->currentPos().y + c->currentSize().height);
            }
        return form;
    }
    // Whether that form fits the window's drawing area now.
    static bool fits(const vkDialog& w, host::SizeF form) {
        host::SizeF area = w.drawingArea()->currentSize();
        return area.width >= form.width && area.height >= form.height;
    }
};

TEST_F(ArrangedWindows, AFormThatFitsShowsNoScrollBarAfterAnyArrangement) {
    auto users = openWindow<vorovoz::USER>("USERDLG");
    auto suppliers = openWindow<vorovoz::LIEF>("LIEFDLG");
    ASSERT_TRUE(users && suppliers);
    const std::vector<std::shared_ptr<vkDialog>> windows{users, suppliers};
    std::map<vkDialog*, host::SizeF> forms;
    for (const auto& w : windows) {
        ASSERT_EQ(scrollBarsShown(*w), 0) << w->shownTitle() << " as it opened";
        forms[w.get()] = formSize(*w);
    }
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"side by side", [&] { app->TileVertical(); }},
        {"cascaded", [&] { app->Cascade(); }},
        {"one above the other", [&] { app->TileHorizontal(); }},
        {"cascaded again", [&] { app->Cascade(); }},
        {"maximised", [&] { suppliers->setFrameState(host::kFrameMaximized); }},
        {"restored", [&] { suppliers->setFrameState(host::kFrameNormal); }},
        {"made small",
         [&] {
             suppliers->setSize({250, 150});
         }},
        {"made large",
         [&] {
             suppliers->setSize({900, 700});
         }},
        {"side by side again", [&] { app->TileVertical(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        host::test::settle();
        for (const auto& w : windows) {
            bool fitting = fits(*w, forms[w.get()]);
            EXPECT_EQ(scrollBarsShown(*w), fitting ? 0 : 2)
                << w->shownTitle() << ": form " << forms[w.get()].width << "x" << forms[w.get()].height
                << " in " << w->drawingArea()->currentSize().width << "x"
                << w->drawingArea()->currentSize().height;
            EXPECT_EQ(w->IsScrollMode(), !fitting) << w->shownTitle();
            if (fitting)
                continue;
            auto bar = verticalBar(*w);
            ASSERT_TRUE(bar) << w->shownTitle();
            EXPECT_EQ(bar->getData(), bar->range()[1]) << w->shownTitle();
            auto client = std::dynamic_pointer_cast<host::Window>(w->ClientArea());
            EXPECT_EQ(client->currentPos().x, 0) << w->shownTitle();
            EXPECT_EQ(client->currentPos().y, 0) << w->shownTitle();
        }
    }
}

}  // namespace
