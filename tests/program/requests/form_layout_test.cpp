// The generated layouts of the request and offer forms: defaults of init, the controls in
// declaration order with their classes and settings, the bound entries, the do-nothing actions,
// and what create disables.

#include "program/forms/form_layout.h"

#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/gui/desktop.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/settle.h"
#include "program/requests/request_offer_layouts.h"

namespace vorovoz {
namespace {

using Layout = FormLayout<vkDataDialog>;

// Each test runs at a manual clock set to 1 March 2024 and with the host lock held from SetUp to
// TearDown. The forms a test makes are kept in made, so the tests themselves destroy nothing.
class FormLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = host::clock::installManual(host::makeDate(2024, 3, 1), 8);
        host::HostLock::lock();
    }
    // Undoes SetUp in reverse. The forms are destroyed and the work this sets off is settled while
    // the lock is still held and the manual clock still installed; unlocking first would let that
    // work run outside the lock.
    void TearDown() override {
        for (auto& d : made)
            d->Destroy();
        host::test::settle();
        host::HostLock::unlock();
        host::clock::install(nullptr);
    }
    // Makes a form without calling Create; a test that needs the windows calls it itself. The
    // reference kept in made lets TearDown destroy the form even when a failed ASSERT leaves the
    // test early.
    std::shared_ptr<Layout> make(const LayoutTable& table, DialogArgs args = {}) {
        made.push_back(host::make<Layout>(table, args));
        return made.back();
    }
    // Finds the name of each control by comparing object identity with what the form answers for
    // every row of the table, and joins the names with blanks. The order is that of the controls
    // array, not of the table, so a wrong order shows in the text. A control that belongs to no
    // row adds nothing.
    static std::string names(const host::Value& controls, const LayoutTable& table, const Layout& form) {
        std::string out;
        for (const host::Value& c : *controls.array())
            for (const ControlRow& row : table.controls)
                if (form.control(row.name) == c.object())
                    out += (out.empty() ? "" : " ") + row.name;
        return out;
    }
    std::shared_ptr<host::ManualClock> clock_;
    std::vector<std::shared_ptr<Layout>> made;
};

TEST_F(FormLayoutTest, InitWithoutArgumentsTakesTheFormsDefaultsAndMakesNoWindow) {
    struct Case {
        const LayoutTable& table;
        double x, y;
    } cases[] = {{requestLayout(), 217, 185}, {offerLayout(), 125, 92}};
    for (const Case& c : cases) {
        auto form = make(c.table);
        EXPECT_EQ(form->status(), 0);
        EXPECT_EQ(form->parent(), host::Desktop::instance());
        EXPECT_EQ(form->currentPos().x, c.x);
        EXPECT_EQ(form->currentPos().y, c.y);
        EXPECT_EQ(form->currentSize().width, 790);
        EXPECT_EQ(form->currentSize().height, 510);
        EXPECT_EQ(form->title(), "Neues Formular");
        EXPECT_TRUE(form->taskList());
        EXPECT_EQ(form->drawingArea()->colorBG(), 15);
        // Create has not been called here, so the control objects, one for each row of the table,
        // exist before any window does.
        EXPECT_EQ(form->controls().all().size(), c.table.controls.size());
    }
}

// The form appends to the caller's own array, not to a copy: pp starts with one pair and holds
// three after the request form. Given to the offer form as well, it grows by two more to five,
// since pairs already there do not stop a form from adding its own.
TEST_F(FormLayoutTest, APositionGivenKeepsTheDefaultSizeAndParametersAreAppendedInPlace) {
    host::Value pp = host::Value::array({host::Value::array({2, 1})});
    DialogArgs args;
    args.pos = host::Value::array({50, 50});
    args.pp = pp;
    auto form = make(requestLayout(), args);
    EXPECT_EQ(form->currentPos().x, 50);
    EXPECT_EQ(form->currentSize().width, 790);
    ASSERT_EQ(pp.array()->size(), 3u);
    // Index 0 is the caller's pair {2, 1}; the form's own pairs follow at 1 and 2.
    EXPECT_EQ((*(*pp.array())[1].array())[0].number(), 4);
    EXPECT_EQ((*(*pp.array())[2].array())[1].text(), "8.Arial");
    DialogArgs again;
    again.pp = pp;
    make(offerLayout(), again);
    EXPECT_EQ(pp.array()->size(), 5u);
}

TEST_F(FormLayoutTest, TheRecordDialogKeepsTheLayoutHiddenEvenWhenAskedToShow) {
    DialogArgs args;
    args.visible = true;
    auto form = make(requestLayout(), args);
    form->Create();
    EXPECT_FALSE(form->isVisible());
}

// Being bound decides what is listed, not being editable: Anfrnr is read-only and still in the
// request form's list, while cbName and mleBem, which have no data link, are left out.
TEST_F(FormLayoutTest, EditControlsHoldTheBoundEntriesInDeclarationOrder) {
    auto request = make(requestLayout());
    EXPECT_EQ(names(request->editControls(), requestLayout(), *request),
              "Datum Projekt Termin Matnr Ben Zeichnung Serie Menge_vgl Code Anfrnr");
    auto offer = make(offerLayout());
    EXPECT_EQ(
        names(offer->editControls(), offerLayout(), *offer),
        "Matnr Ben Anfrnr Menge_vgl Liefname Datum Preis Menge Wkzkost Wkzfach Bedzahl Bedlief Termin Bem");
    // The lengths stand in the order of the names above: Matnr 10, Ben 40, Anfrnr 6, and so on to
    // Bem 40. Every bound control of the offer form is expected to be a vkSLE.
    std::vector<int> lengths;
    for (const host::Value& c : *offer->editControls().array())
        lengths.push_back(c.objectAs<vkSLE>()->bufferLength());
    EXPECT_EQ(lengths, (std::vector<int>{10, 40, 6, 10, 10, 8, 9, 10, 10, 3, 10, 10, 8, 40}));
}

TEST_F(FormLayoutTest, TheRequestFormHasItsControlsOfTheirClassesAndSettings) {
    auto form = make(requestLayout());
    int statics = 0, entries = 0, buttons = 0;
    for (const auto& c : form->controls().all()) {
        // Push buttons are ruled out before the cast to vkStatic, so that a button which also
        // passes as a static is counted once, under buttons.
        statics +=
            std::dynamic_pointer_cast<vkPushButton>(c) ? 0 : bool(std::dynamic_pointer_cast<vkStatic>(c));
        entries += bool(std::dynamic_pointer_cast<vkSLE>(c));
        buttons += bool(std::dynamic_pointer_cast<vkPushButton>(c));
        EXPECT_TRUE(dynamic_cast<host::Window&>(*c).clipSiblings());
    }
    EXPECT_EQ(statics, 15);
    EXPECT_EQ(entries, 11);
    EXPECT_EQ(buttons, 3);
    // Read-only does not take the entry out of the tab order.
    EXPECT_FALSE(form->sle("Anfrnr")->editable());
    EXPECT_TRUE(form->sle("Anfrnr")->tabStop());
    EXPECT_EQ(form->combo("cbName")->type(), 3);
    EXPECT_FALSE(form->mle("mleBem")->dataLink());
    EXPECT_FALSE(form->combo("cbName")->dataLink());
    EXPECT_EQ(form->label("Static12")->caption().text(), "Menge für &Preisvergleich:"_cp);
    EXPECT_EQ(form->label("Static1")->type(), 2);
    EXPECT_EQ(form->label("LiefGrpBen")->caption().text(), "");
    // Names compare without regard to case.
    EXPECT_EQ(form->button("pbSave"), form->button("PBSave"));
    // An unknown name throws instead of answering null, which is why the other tests use the
    // result of a lookup without checking it.
    EXPECT_THROW(form->control("NoSuchControl"), std::out_of_range);
}

TEST_F(FormLayoutTest, CreateMakesTheWindowsInDeclarationOrderAndDisablesTheFrames) {
    struct Case {
        const LayoutTable& table;
        std::vector<std::string> disabled;
    } cases[] = {{requestLayout(), {"SLE1"}}, {offerLayout(), {"SLE1", "SLE2"}}};
    for (const Case& c : cases) {
        auto form = make(c.table);
        form->Create();
        const auto& children = form->drawingArea()->childList();
        std::vector<host::ObjectRef> created;
        // The drawing area may have children that are not controls of the layout, so these are
        // filtered out first. Comparing the rest with the whole control list then checks both that
        // none is missing and that the order is the declared one.
        for (const auto& child : children)
            if (std::find(form->controls().all().begin(), form->controls().all().end(), child) !=
                form->controls().all().end())
                created.push_back(child);
        EXPECT_EQ(created, form->controls().all());
        // Checks both directions: the listed controls must be disabled and all others enabled.
        for (const ControlRow& row : c.table.controls) {
            bool off = std::find(c.disabled.begin(), c.disabled.end(), row.name) != c.disabled.end();
            EXPECT_EQ(dynamic_cast<host::Window&>(*form->control(row.name)).isEnabled(), !off) << row.name;
        }
    }
}

// An action nobody replaced is still a block that evaluates to nil, and it is there before Create.
// The ASSERT comes first because the next line evaluates the block.
TEST_F(FormLayoutTest, AButtonWhoseActionWasNotReplacedDoesNothing) {
    auto form = make(offerLayout());
    for (const char* name : {"pbAnfrnr", "pbLiefname", "PBSave", "PBCancel"}) {
        host::Value action = form->button(name)->Activate();
        ASSERT_TRUE(action.isBlock()) << name;
        EXPECT_TRUE(action.block()().isNil());
    }
}

// The request form's entries carry the system colour of entry fields as presentation parameters
// of their own; no control of the offer form has any. The search buttons are 23 pixels high and
// the bottom buttons 25, so none takes the push button's step from 24 to 28.
TEST_F(FormLayoutTest, OnlyTheRequestFormsEntriesHaveColoursAndTheButtonsKeepTheirHeights) {
    struct Case {
        const LayoutTable& table;
        std::vector<std::string> coloured;
    } cases[] = {
        {requestLayout(),
         {"Datum", "cbName", "Projekt", "Termin", "Matnr", "Ben", "Zeichnung", "Serie", "Menge_vgl", "Code",
          "mleBem", "Anfrnr", "SLE1"}},
        {offerLayout(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.className);
        auto form = make(c.table);
        form->Create();
        std::vector<std::string> coloured;
        for (const ControlRow& row : c.table.controls) {
            host::Value pp = dynamic_cast<host::Window&>(*form->control(row.name)).presParams();
            // A control without presentation parameters of its own may answer something other than
            // an array, and the loop then runs over an empty one. The key is compared before the
            // value because a pair can hold text, such as "8.Arial", and only the value under key
            // 4 is read as a number.
            for (const host::Value& pair : pp.isArray() ? *pp.array() : host::Array{})
                if ((*pair.array())[0].number() == 4 && (*pair.array())[1].number() == -47)
                    coloured.push_back(row.name);
            // The height is read after Create, so a change made while the window is created would
            // show against the declared one.
            if (row.kind == ControlKind::PushButton) {
                EXPECT_EQ(form->button(row.name)->currentSize().height, row.size[1]) << row.name;
            }
        }
        EXPECT_EQ(coloured, c.coloured);
    }
}

}  // namespace
}  // namespace vorovoz
