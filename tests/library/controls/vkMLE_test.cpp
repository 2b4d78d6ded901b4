// The multi-line entry in a real dialog, bound to a wide text field of a real table: typing lines,
// the keys it keeps, forwards or posts, writing the field, the change state, undo, the clipboard in
// code page 850, validation and the field's width.

#include "library/controls/vkMLE.h"

#include <algorithm>

#include "library/base/messages.h"
#include "library/controls/vkGroup.h"
#include "library/controls/vkSLE.h"
#include "platform/core/text.h"
#include "platform/events/key_codes.h"
#include "tests/library/controls/controls_fixture.h"

namespace {

using host::Value;

constexpr int kEnter = 13, kTab = 9, kEsc = 27, kDelete = 0x1002E, kInsert = 0x1002D, kEnd = 0x10023;
constexpr int kCtrlC = 3, kCtrlU = 21, kCtrlV = 22, kCtrlX = 24, kCtrlTab = 0x90009, kCtrlInsert = 0x9002D;
constexpr int kGroupCurrentItem = 0x800000B;

// A group that remembers the events it is sent.
class RecordingGroup : public vkGroup {
public:
    using vkGroup::vkGroup;
    std::vector<int> events;
    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override {
        events.push_back(nEvent);
        vkGroup::handleEvent(nEvent, mp1, mp2);
    }
};

class MleTest : public ControlsTest {
protected:
    std::shared_ptr<vkMLE> remark;
    std::shared_ptr<vkSLE> next;
    std::vector<int> dialogKeys;
    std::vector<int> hooked;
    int fieldWrites = 0;
    int closeQueries = 0;

    // A request table with a remark field of 294 characters and one record.
    void openRequests(const std::string& remarkText) {
        ASSERT_TRUE(host::db::createTable("ANFR", {{"ANFRNR", 'C', 6, 0}, {"BEM", 'C', 294, 0}}));
        ASSERT_TRUE(host::db::open("ANFR"));
        host::db::WorkArea& area = host::db::area();
        ASSERT_TRUE(area.appendBlank());
        area.fieldPut("ANFRNR", Value("000001"));
        area.fieldPut("BEM", Value(remarkText));
        ASSERT_TRUE(area.commit());
    }
    // The remark as the file holds it, read through a second work area, without trailing blanks.
    std::string storedRemark() {
        int previous = host::db::selected();
        host::db::selectFree();
        EXPECT_TRUE(host::db::open("ANFR", host::db::OpenOptions().setAlias("CHECK")));
        host::db::area().goTop();
        std::string text = host::db::area().fieldGet("BEM").text();
        host::db::close();
        host::db::select(previous);
        return host::text::trimRight(text);
    }

    // The request form: the remark bound to BEM (writes counted), an entry after it in tab order.
    void buildRequestForm(const std::string& remarkText = "") {
        openRequests(remarkText);
        showDialog();
        remark = make<vkMLE>(20, 120, 300, 100);
        host::Block field = host::db::fieldBlock("BEM");
        remark->dataLink(host::Block([this, field](const host::Args& a) {
            if (!a.empty())
                ++fieldWrites;
            return field.call(a);
        }));
        remark->Create();
        next = make<vkSLE>(20, 60);
        next->Create();
        finishDialog();
        remark->SetData();
        dialog->XKeyboard(host::Block([this](const host::Args& a) {
            dialogKeys.push_back(int(host::arg(a, 0).number()));
            return Value();
        }));
        dialog->SetQueryClose(host::Block([this](const host::Args&) {
            ++closeQueries;
            return Value(false);
        }));
        remark->XKeyboard(host::Block([this](const host::Args& a) {
            hooked.push_back(int(host::arg(a, 0).number()));
            return Value();
        }));
        remark->SetFocus();
        drain();
    }
    // An unbound entry with a text, focused.
    std::shared_ptr<vkMLE> freeEntry(const std::string& text) {
        showDialog();
        auto mle = make<vkMLE>(20, 120, 300, 100);
        mle->Create();
        finishDialog();
        mle->SetData(text);
        mle->SetFocus();
        drain();
        return mle;
    }
    std::string shown() const { return host::text::trimRight(remark->text()); }
    static void key(int code) {
        host::input::key(code);
        drain();
    }
};

TEST_F(MleTest, TypedLinesStayInTheEntryAndTabMovesOnToTheNextControl) {
    buildRequestForm();
    type("Zeile 1");
    key(kEnter);
    type("Zeile 2");
    EXPECT_EQ(shown(), "Zeile 1\r\nZeile 2");
    EXPECT_EQ(remark->lineFromChar(10), 2);
    // Enter made a new line and went nowhere else.
    EXPECT_EQ(focusWindow(), host::ObjectRef(remark));
    EXPECT_EQ(std::count(dialogKeys.begin(), dialogKeys.end(), kEnter), 0);
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_EQ(stateCalls, std::vector<int>{2});
    EXPECT_TRUE(remark->Changed());

    key(kTab);
    EXPECT_EQ(focusWindow(), host::ObjectRef(next));
    EXPECT_EQ(shown(), "Zeile 1\r\nZeile 2");
}

TEST_F(MleTest, GetDataWritesTheFieldOnceAndGetDataFalseNeverWrites) {
    buildRequestForm("alt");
    EXPECT_EQ(shown(), "alt");
    remark->setMarked(4, 4);
    type(" und neu");
    EXPECT_EQ(textOf(remark->GetData(false)).substr(0, 11), "alt und neu");
    EXPECT_EQ(fieldWrites, 0);
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(storedRemark(), "alt");

    // The dialog's record cycle writes the changed entry through GetData().
    host::Value changed = dialog->GetChangedCtrl();
    ASSERT_EQ(changed.array()->size(), 1u);
    EXPECT_EQ((*(*changed.array())[0].array())[0].object(), host::ObjectRef(remark));
    remark->GetData();
    EXPECT_EQ(fieldWrites, 1);
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(storedRemark(), "alt und neu");
}

TEST_F(MleTest, TheDialogsKeysReachTheDialogOnceAndTheHookEveryTime) {
    buildRequestForm("eins\r\nzwei");
    struct Case {
        int key;
        int toDialog;  // times the dialog's own keyboard handling sees the key
    };
    const Case cases[] = {
        {kCtrlTab, 1}, {0x90021, 1}, {0x90022, 1}, {0x90023, 1},     {0x90024, 1}, {0x90025, 1},
        {0x90026, 1},  {0x90027, 1}, {0x90028, 1}, {kCtrlInsert, 0}, {'x', 0},     {0x10070, 1},
    };
    for (const Case& c : cases) {
        dialogKeys.clear();
        hooked.clear();
        key(c.key);
        EXPECT_EQ(std::count(dialogKeys.begin(), dialogKeys.end(), c.key), c.toDialog) << std::hex << c.key;
        EXPECT_EQ(hooked, std::vector<int>{c.key}) << std::hex << c.key;
        EXPECT_EQ(focusWindow(), host::ObjectRef(remark)) << std::hex << c.key;
    }
    // Ctrl+End went to the dialog and still moved the caret to the end of the text.
    key(0x90023);
    EXPECT_EQ(remark->queryMarked()[1], int(remark->text().size()) + 1);

    // Esc closes the dialog through its keyboard handling: asked once.
    hooked.clear();
    key(kEsc);
    EXPECT_EQ(closeQueries, 1);
    EXPECT_EQ(hooked, std::vector<int>{kEsc});
}

TEST_F(MleTest, TabInsideAGroupGoesToTheGroupAlone) {
    showDialog();
    auto group =
        host::make<RecordingGroup>(area(), Value(), Value::array({20, 40}), Value::array({340, 200}));
    group->Create();
    auto mle = vkMLE::New(Value(std::static_pointer_cast<host::Object>(group)), {}, Value::array({10, 10}),
                          Value::array({300, 100}));
    mle->Create();
    finishDialog();
    EXPECT_EQ(group->GetItemCount(), 1);
    mle->Create();
    EXPECT_EQ(group->GetItemCount(), 1);
    dialogKeys.clear();
    mle->XKeyboard(host::Block([this](const host::Args& a) {
        hooked.push_back(int(host::arg(a, 0).number()));
        return Value();
    }));
    mle->SetFocus();
    drain();
    group->events.clear();
    key(kTab);
    EXPECT_EQ(std::count(group->events.begin(), group->events.end(), kGroupCurrentItem), 1);
    EXPECT_TRUE(hooked.empty());
    EXPECT_EQ(mle->text(), "");
    EXPECT_EQ(focusWindow(), host::ObjectRef(mle));
}

TEST_F(MleTest, UndoGoesBackToTheLoadedTextWithoutAnotherReport) {
    buildRequestForm("Original");
    key(kEnd);
    type("!!");
    ASSERT_EQ(dialog->GetChangeState(), 2);
    key(kCtrlU);
    EXPECT_EQ(shown(), "Original");
    EXPECT_FALSE(remark->Changed());
    EXPECT_EQ(stateCalls, std::vector<int>{2});
    // Undo is the entry's own: the dialog does not see Ctrl+U as something the entry used.
    EXPECT_EQ(hooked.back(), kCtrlU);
}

TEST_F(MleTest, TheFieldsPaddingIsNeitherShownNorTypedBehind) {
    buildRequestForm("Rückruf"_cp);
    EXPECT_EQ(remark->text(), "Rückruf"_cp);
    EXPECT_FALSE(remark->Changed());
    key(kEnd);
    type(" bis Montag");
    EXPECT_EQ(remark->text(), "Rückruf bis Montag"_cp);
    remark->GetData();
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(storedRemark(), "Rückruf bis Montag"_cp);
    // Read again, the stored text is not taken for a change.
    remark->SetData();
    EXPECT_FALSE(remark->Changed());
    EXPECT_EQ(remark->text(), "Rückruf bis Montag"_cp);
}

TEST_F(MleTest, TransfersBeforeAndAfterCreateAndTheirChangeReports) {
    showDialog();
    auto mle = make<vkMLE>(20, 120, 300, 100);
    // Before Create nothing is transferred and events are ignored.
    EXPECT_EQ(mle->SetData("früh"_cp), Value(std::static_pointer_cast<host::Object>(mle)));
    mle->handleEvent(host::event::kKeyboard, 'x', {});
    EXPECT_EQ(mle->text(), "");
    EXPECT_EQ(mle->SetFocus(), host::ObjectRef());
    mle->Create();
    finishDialog();
    // Without a binding SetData() transfers nothing and answers nothing.
    EXPECT_TRUE(mle->SetData().isNil());
    EXPECT_EQ(textOf(mle->SetData("erste")), "erste");
    mle->SetData("zweite");
    mle->SetData("dritte", false);
    EXPECT_EQ(dialog->GetChangeState(), 0);
    EXPECT_FALSE(mle->Changed());
    // The text of the last transfer is the reference, trailing blanks aside.
    mle->SetFocus();
    drain();
    key(kEnd);
    type(" ");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    mle->SetData("dritte  ");
    EXPECT_FALSE(mle->Changed());
}

TEST_F(MleTest, ClipboardKeysCarryCodePage850TextBothWays) {
    auto mle = freeEntry("Grüße\r\naus Köln"_cp);
    mle->setMarked(1, 6);
    key(kCtrlC);
    EXPECT_EQ(clipboard->text().value_or("?"), "Grüße");
    EXPECT_EQ(dialog->GetChangeState(), 0);

    mle->setMarked(1, 8);
    key(kCtrlX);
    EXPECT_EQ(mle->text(), "aus Köln"_cp);
    EXPECT_EQ(clipboard->text().value_or("?"), "Grüße\r\n");
    EXPECT_EQ(dialog->GetChangeState(), 2);
    EXPECT_TRUE(mle->Changed());

    clipboard->setText("Straße\nNr. 5");
    key(kEnd);
    key(kEnter);
    key(kCtrlV);
    EXPECT_EQ(mle->text(), "aus Köln\r\nStraße\r\nNr. 5"_cp);
}

TEST_F(MleTest, ClipboardOperationsMarkTheChangeAndRunTheHookEvenWithNothingToDo) {
    auto mle = freeEntry("Hallo Welt");
    int hooks = 0;
    mle->OnCutPaste(host::Block([&](const host::Args& a) {
        EXPECT_TRUE(host::arg(a, 0).isNil());
        EXPECT_EQ(host::arg(a, 2).object(), host::ObjectRef(mle));
        ++hooks;
        return Value();
    }));
    clipboard->clear();
    mle->PasteMarked();
    EXPECT_EQ(mle->text(), "Hallo Welt");
    EXPECT_TRUE(mle->Changed());
    EXPECT_EQ(hooks, 1);

    // A typed paste is found by the change checks alone: no hook.
    mle->SetData("Hallo Welt");
    clipboard->setText("X");
    key(kCtrlV);
    EXPECT_EQ(mle->text(), "XHallo Welt");
    EXPECT_EQ(hooks, 1);

    mle->setMarked(1, 2);
    mle->CutMarked();
    EXPECT_EQ(mle->text(), "Hallo Welt");
    EXPECT_EQ(hooks, 2);
}

TEST_F(MleTest, DeleteRemovesTheMarkingAloneOrTheCharacterAtTheCaret) {
    auto mle = freeEntry("Hallo Welt");
    int hooks = 0;
    mle->OnCutPaste(host::Block([&](const host::Args&) {
        ++hooks;
        return Value();
    }));
    mle->setMarked(1, 6);
    key(kDelete);
    EXPECT_EQ(mle->text(), " Welt");
    EXPECT_EQ(hooks, 1);
    key(kDelete);
    EXPECT_EQ(mle->text(), "Welt");
    EXPECT_EQ(dialog->GetChangeState(), 2);
}

TEST_F(MleTest, AReadOnlyEntryKeepsItsTextUnderDeleteAndPaste) {
    showDialog();
    auto members = make<vkMLE>(20, 120, 300, 100);
    members->editable(false);
    members->Create();
    finishDialog();
    members->SetData("Müller\r\nSchulz"_cp);
    members->SetFocus();
    drain();
    members->setMarked(1, 7);
    key(kDelete);
    clipboard->setText("fremd");
    members->PasteMarked();
    key(kCtrlX);
    EXPECT_EQ(members->text(), "Müller\r\nSchulz"_cp);
    key(kCtrlC);
    EXPECT_EQ(clipboard->text().value_or("?"), "Müller");
}

TEST_F(MleTest, TheFieldTakesNoMoreTextThanItsWidth) {
    buildRequestForm(std::string(290, 'a'));
    remark->setMarked(291, 291);
    type("bcde");
    EXPECT_EQ(shown().size(), 294u);
    EXPECT_TRUE(tones.empty());
    // One more character, a line break or a paste would be cut when the field is written.
    type("f");
    key(kEnter);
    clipboard->setText("xy");
    key(kCtrlV);
    EXPECT_EQ(tones, (std::vector<int>{880, 880, 880}));
    EXPECT_EQ(shown(), std::string(290, 'a') + "bcde");
    // Replacing a marking by a text as long is fine.
    remark->setMarked(1, 3);
    key(kCtrlV);
    EXPECT_EQ(shown(), "xy" + std::string(288, 'a') + "bcde");
    remark->GetData();
    ASSERT_TRUE(host::db::area().commit());
    EXPECT_EQ(storedRemark(), "xy" + std::string(288, 'a') + "bcde");
}

TEST_F(MleTest, ARequiredEmptyEntryFailsSilentlyForAllAndWithTheToneWithoutAStatusBar) {
    buildRequestForm();
    int posts = 0;
    bool answer = false;
    remark->PostValidate(host::Block([&](const host::Args&) {
        ++posts;
        return Value(answer);
    }));
    EXPECT_FALSE(remark->Validate(true));
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(remark->SetRequired(true));
    EXPECT_FALSE(remark->Validate(true));
    EXPECT_TRUE(tones.empty());
    // Blanks and line breaks alone count as empty; the post-validation callable is not asked.
    remark->SetData("  \r\n ");
    EXPECT_FALSE(remark->Validate(false));
    EXPECT_EQ(tones, std::vector<int>{880});
    EXPECT_EQ(posts, 1);

    remark->SetData("Text");
    answer = true;
    EXPECT_TRUE(remark->Validate(false));
    answer = false;
    EXPECT_FALSE(remark->Validate(false));
    EXPECT_EQ(tones, std::vector<int>{880});
    // Leaving the field validates without holding the focus.
    remark->SetData("");
    tones.clear();
    key(kTab);
    EXPECT_EQ(focusWindow(), host::ObjectRef(next));
    // The focus change reaches the entry once, so it validates and sounds the tone once.
    EXPECT_EQ(tones, std::vector<int>{880});
}

TEST_F(MleTest, InsertFlipsTheProgramsModeAndTheEntryFollows) {
    buildRequestForm("abc");
    ASSERT_TRUE(SETINSERTMODE());
    key(kInsert);
    EXPECT_FALSE(SETINSERTMODE());
    EXPECT_FALSE(remark->SetInsertMode());
    // The host part inserts whatever the mode.
    type("x");
    EXPECT_EQ(shown(), "xabc");
    SETINSERTMODE(true);
    key(kEnd);
    EXPECT_TRUE(remark->SetInsertMode());
}

}  // namespace

// A remark whose field cannot store some characters (a table in code page 437 has no "Ø" and no
// "§") refuses them where they are typed or pasted, with the tone: nothing of the text changes, and
// a text pasted with one of them is not pasted at all.
TEST_F(MleTest, ACharacterTheFieldCannotStoreIsRefusedWhereItIsTypedOrPasted) {
    buildRequestForm();
    const std::string lacking = "Ø§"_cp;
    remark->FieldHolds(host::Block([lacking](const host::Args& args) {
        return Value(host::arg(args, 0).text().find_first_of(lacking) == std::string::npos);
    }));
    type("Ø-Rohr § 3, Ä"_cp);
    EXPECT_EQ(shown(), "-Rohr  3, Ä"_cp);
    EXPECT_EQ(tones, (std::vector<int>{880, 880}));
    tones.clear();
    clipboard->setText("Ø 12");
    key(kCtrlV);
    EXPECT_EQ(shown(), "-Rohr  3, Ä"_cp);
    EXPECT_EQ(tones, std::vector<int>{880});
    clipboard->setText(" Ä 12");
    key(kCtrlV);
    EXPECT_EQ(shown(), "-Rohr  3, Ä Ä 12"_cp);
}

// A text on the clipboard with a character code page 850 lacks is refused whole, with the tone:
// converted first, "€" and "Ł" read as a "?" that the field stores. The key of such a character is
// refused with the tone as well.
TEST_F(MleTest, AForeignCharacterPastedOrTypedIsRefusedWithTheTone) {
    buildRequestForm();
    type("Rohr");
    tones.clear();
    for (const char* foreign : {"Preis 5 \u20ac netto", "\u0141\u00f3d\u017a Werk"}) {
        clipboard->setText(foreign);
        key(kCtrlV);
        EXPECT_EQ(shown(), "Rohr") << foreign;
    }
    key(host::key::kUnmappedCharacter);
    EXPECT_EQ(shown(), "Rohr");
    EXPECT_EQ(tones, (std::vector<int>{880, 880, 880}));
}

TEST_F(MleTest, ALongPasteTakesWhatFitsWithTheToneAndNeverHalfALineEnd) {
    struct Case {
        const char* name;
        std::string before;  // the field's text, the caret after it
        std::string clip;
        std::string shown;  // the field's text afterwards, without trailing blanks
        bool tone;
    };
    const Case cases[] = {
        {"fits whole", "abc", "xyz", "abcxyz", false},
        {"cut to the width", std::string(200, 'a'), std::string(400, 'x'),
         std::string(200, 'a') + std::string(94, 'x'), true},
        {"a line end on the edge left out", std::string(291, 'a'), "xy\r\nz", std::string(291, 'a') + "xy",
         true},
        {"a full field takes nothing", std::string(294, 'a'), "x", std::string(294, 'a'), true},
    };
    buildRequestForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remark->SetData(c.before);
        remark->setMarked(int(c.before.size()) + 1, int(c.before.size()) + 1);
        tones.clear();
        clipboard->setText(c.clip);
        key(kCtrlV);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(tones, c.tone ? std::vector<int>{880} : std::vector<int>{});
        // The menu's paste does the same as the key.
        remark->SetData(c.before);
        remark->setMarked(int(c.before.size()) + 1, int(c.before.size()) + 1);
        tones.clear();
        remark->PasteMarked();
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(tones, c.tone ? std::vector<int>{880} : std::vector<int>{});
        remark->GetData();
        ASSERT_TRUE(host::db::area().commit());
        EXPECT_EQ(storedRemark(), c.shown);
    }
}
