// The single-document application: its view stack, the current view, the close keys and the view
// commands, on stand-in views that record what they are sent.

#include "library/application/vkSdiApp.h"

#include "library/data/stacked_view.h"
#include "library/data/vkSdiView.h"
#include "library/dialogs/edit_protocol.h"
#include "library/dialogs/message_table.h"
#include "platform/events/event_queue.h"
#include "tests/library/application/app_test_support.h"

namespace {

// A view: answers its id, records what it is asked by the messages' names, leaves the stack when
// destroyed.
class FakeView : public host::Window, public StackedView, public MarkedText {
public:
    FakeView(std::shared_ptr<vkSdiApp> app, double id, bool append = true)
        : app_(app), id_(id), append_(append) {}
    std::vector<std::string> log;

    host::Value viewId() override { return id_; }
    void showView() override {
        show();
        log.push_back("Show");
    }
    void hideView() override {
        hide();
        log.push_back("Hide");
    }
    void closeView() override {
        destroy();
        if (auto app = app_.lock())
            app->RemoveView(host::Value(shared_from_this()));
        log.push_back("Destroy");
    }
    void goTop() override { log.push_back("GoTop"); }
    void goBottom() override { log.push_back("GoBottom"); }
    void goTo(const host::Value& n) override { log.push_back("Goto(" + number(n) + ")"); }
    void skip(const host::Value& n) override { log.push_back("Skip(" + number(n) + ")"); }
    void readData() override { log.push_back("ReadData"); }
    // Like a view without a record cycle, when made so.
    bool appendRecord() override {
        if (append_)
            log.push_back("Append");
        return append_;
    }
    void CopyMarked() override { log.push_back("CopyMarked"); }
    void CutMarked() override { log.push_back("CutMarked"); }
    void PasteMarked() override { log.push_back("PasteMarked"); }
    void setId(double id) { id_ = id; }

private:
    static std::string number(const host::Value& n) { return std::to_string(long(n.number())); }
    std::weak_ptr<vkSdiApp> app_;
    double id_;
    bool append_;
};

class SdiApp : public AppTest {
protected:
    std::shared_ptr<vkSdiApp> app = INITSDIAPP(0.9);
    std::vector<std::shared_ptr<FakeView>> views;

    void SetUp() override {
        app->Create();
        app->Show();
        drain();
        for (double id : {1, 2, 3}) {
            auto v = host::make<FakeView>(app, id);
            v->init(app->drawingArea(), {}, {0, 0}, {100, 100});
            v->create();
            app->AddView(host::Value(v));
            views.push_back(v);
        }
    }
    host::ObjectRef view(int i) const { return views[std::size_t(i)]; }
};

TEST_F(SdiApp, ShowViewMakesOneViewCurrentAndHidesTheOthers) {
    EXPECT_EQ(GETAPP(), host::ObjectRef(app));
    EXPECT_EQ(app->AppMode(), 2);
    EXPECT_FALSE(app->CurrentView());
    app->ShowView(2);
    EXPECT_EQ(views[0]->log, std::vector<std::string>({"Hide"}));
    EXPECT_EQ(views[1]->log, std::vector<std::string>({"Show"}));
    EXPECT_EQ(views[2]->log, std::vector<std::string>({"Hide"}));
    EXPECT_EQ(app->CurrentView(), view(1));
    EXPECT_EQ(app->GetView(3), view(2));
    EXPECT_FALSE(app->GetView(4));
    EXPECT_FALSE(app->GetView("3"));
    app->ShowView(9);  // no such id
    EXPECT_EQ(app->CurrentView(), view(1));

    // Added again, a view keeps one pair, with the id it has now.
    views[0]->setId(7);
    app->AddView(host::Value(view(0)));
    EXPECT_EQ(app->ViewStack().array()->size(), 3u);
    EXPECT_EQ(app->GetView(7), view(0));
}

TEST_F(SdiApp, TheCurrentViewStaysItselfWhenAnEarlierViewLeavesTheStack) {
    app->ShowView(3);
    app->RemoveView(1);
    EXPECT_EQ(app->CurrentView(), view(2));
    app->CloseView();
    EXPECT_EQ(views[2]->status(), 0);
    EXPECT_FALSE(app->CurrentView());
    EXPECT_EQ(app->ViewStack().array()->size(), 1u);
    app->HideView();  // nothing current: nothing happens
    EXPECT_EQ(views[1]->log.back(), "Hide");
    EXPECT_EQ(views[1]->log.size(), 1u);
}

TEST_F(SdiApp, CloseKeysCloseTheCurrentViewThenReArmThenCloseTheWindow) {
    app->ShowView(2);
    app->SetQueryClose(
        host::Block([](const host::Args& a) { return ::sendMessage(host::arg(a, 0), "AppQueryClose"); }));
    app->Keyboard(0x90073);
    EXPECT_EQ(views[1]->status(), 0);
    EXPECT_FALSE(app->CurrentView());
    drain();
    EXPECT_EQ(questions, 0);
    app->Keyboard(0x90073);  // only re-arms
    drain();
    EXPECT_EQ(questions, 0);
    answers = {7};
    app->Keyboard(0x90073);
    drain();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(app->status(), 1);
}

TEST_F(SdiApp, ViewCommandsGoToTheCurrentViewOnly) {
    app->ViewSkip(1);
    for (auto& v : views)
        EXPECT_TRUE(v->log.empty());
    app->ShowView(1);
    views[0]->log.clear();
    app->ViewSkip(1);
    app->ViewGoto(5);
    app->ViewGoTop();
    app->ViewAppend();
    app->ViewCopyMarked();
    EXPECT_EQ(views[0]->log, std::vector<std::string>({"Skip(1)", "ReadData", "Goto(5)", "ReadData", "GoTop",
                                                       "ReadData", "Append", "ReadData", "CopyMarked"}));
    EXPECT_TRUE(views[1]->log.size() == 1 && views[2]->log.size() == 1);

    // A view without an append operation is left alone, and the application goes on.
    auto plain = host::make<FakeView>(app, 8, false);
    app->AddView(host::Value(plain));
    app->ShowView(8);
    plain->log.clear();
    app->ViewAppend();
    EXPECT_TRUE(plain->log.empty());
}

// The library's own data views: each is kept under the number it was given before its creation,
// once, and leaves the stack when it is destroyed, by the application or by itself.
TEST_F(SdiApp, DataViewsEnterTheStackWhenCreatedAndLeaveItWhenDestroyed) {
    std::vector<std::shared_ptr<vkSdiView>> data;
    for (double id : {11, 12}) {
        auto v = host::make<vkSdiView>();
        EXPECT_EQ(v->GetDialog(), host::ObjectRef(app));
        v->ViewID(id);
        v->Create();
        v->Create();  // a second creation adds nothing
        data.push_back(v);
    }
    ASSERT_EQ(app->ViewStack().array()->size(), 5u);
    EXPECT_EQ(app->GetView(11), host::ObjectRef(data[0]));
    EXPECT_EQ(data[0]->parent(), app->drawingArea());
    app->ShowView(12);
    EXPECT_TRUE(data[1]->isVisible());
    EXPECT_FALSE(data[0]->isVisible());
    EXPECT_EQ(app->CurrentView(), host::ObjectRef(data[1]));

    app->CloseView();
    EXPECT_EQ(data[1]->status(), 0);
    EXPECT_FALSE(app->GetView(12));
    data[0]->Destroy();
    data[0]->Destroy();
    EXPECT_FALSE(app->GetView(11));
    EXPECT_EQ(app->ViewStack().array()->size(), 3u);
}

TEST_F(SdiApp, ADisabledWindowDropsEveryKey) {
    app->ShowView(1);
    app->disable();
    app->Keyboard(0x90073);
    EXPECT_EQ(views[0]->status(), 1);
    EXPECT_EQ(app->CurrentView(), view(0));
}

}  // namespace
