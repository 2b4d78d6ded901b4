// What the main menu's items and the tool bar's buttons do when chosen.

#include <fcntl.h>
#include <sys/stat.h>

#include "app_fixture.h"
#include "library/application/vkAbout.h"
#include "library/bars/vkMenu.h"
#include "library/bars/vkTbButton.h"
#include "library/bars/vkToolBar.h"
#include "platform/core/literal.h"
#include "platform/gui/focus.h"
#include "platform/gui/input.h"
#include "program/services/action_registry.h"
#include "program/shell/product_info.h"

namespace {

// Tests choose commands by two routes: clickTool sends a click through the input layer to a
// tool-bar button, and choose activates the menu item directly. Both call drain before they
// return, so a test can check the effects of a command on the very next line.
class MenuActionTest : public ProgramTest {
protected:
    // Clicks the tool-bar button of that id through the input layer and runs what it queued.
    void clickTool(vkApp& app, int id) {
        auto bar = std::dynamic_pointer_cast<vkToolBar>(app.Toolbar());
        // A failed ASSERT here leaves only this helper; the calling test records the failure and
        // goes on.
        ASSERT_TRUE(bar);
        for (const auto& child : bar->childList())
            if (auto button = std::dynamic_pointer_cast<vkTbButton>(child); button && button->ID() == id) {
                host::input::click(button, {5, 5});
                drain();
                return;
            }
        // Reached only when no child is a vkTbButton with this id, because a hit returns from
        // inside the loop.
        ADD_FAILURE() << "no button " << id;
    }
    // Gives back what Activate answered, or false when the application's menu is not a vkMenu.
    static bool choose(vkApp& app, int id) {
        auto menu = std::dynamic_pointer_cast<vkMenu>(app.Menu());
        bool chosen = menu && menu->Activate(id);
        drain();
        return chosen;
    }
};

TEST_F(MenuActionTest, RecordWindowsOpenThroughTheActionsRegisteredUnderTheirNames) {
    auto app = startWindow();
    std::vector<std::string> opened;
    const std::pair<int, const char*> items[] = {{1001, "USERDLG"},    {1002, "LIEFDLG"},
                                                 {1003, "LIEFGRPDLG"}, {1004, "VOROVOZDLG"},
                                                 {1005, "ANGEBOTDLG"}, {1009, "SYSTEMDLG"}};
    for (auto [id, name] : items)
        vorovoz::registerAction(name,
                                host::Block([&opened, name = std::string(name)](const host::Args& args) {
                                    // Each block owns a copy of its name and notes how many
                                    // arguments it got, so "LIEFDLG/0" means opened once with
                                    // none.
                                    opened.push_back(name + "/" + std::to_string(args.size()));
                                    return host::Value();
                                }));
    for (auto [id, name] : items)
        EXPECT_TRUE(choose(*app, id)) << id;
    // 1009 is left out here, so the list expected below has eleven entries: six from the menu,
    // then five from the tool bar.
    for (int id : {1001, 1002, 1003, 1004, 1005})
        clickTool(*app, id);
    EXPECT_EQ(opened, std::vector<std::string>({"USERDLG/0", "LIEFDLG/0", "LIEFGRPDLG/0", "VOROVOZDLG/0",
                                                "ANGEBOTDLG/0", "SYSTEMDLG/0", "USERDLG/0", "LIEFDLG/0",
                                                "LIEFGRPDLG/0", "VOROVOZDLG/0", "ANGEBOTDLG/0"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MenuActionTest, AnOpenerNoSubsystemRegisteredGivesAnErrorBoxAndTheProgramGoesOn) {
    auto app = startWindow();
    // An empty block stands for the absent opener. Choosing the item still counts as activated;
    // the failure shows as a single box that names the action, while the status stays 1.
    vorovoz::registerAction("VOROVOZDLG", host::Block());
    EXPECT_TRUE(choose(*app, 1004));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("VOROVOZDLG"), std::string::npos);
    EXPECT_EQ(app->status(), 1);
}

TEST_F(MenuActionTest, EndingAsksFirstByMenuToolBarAndWindowAndNoKeepsTheProgramRunning) {
    auto app = startWindow();
    // Taken in order, one for each question: the three 7s keep the program running and the final 6
    // ends it. The count of questions proves that each route asks exactly once.
    answers = {7, 7, 7, 6};
    EXPECT_TRUE(choose(*app, 1010));
    clickTool(*app, 1010);
    host::input::close(app);
    drain();
    EXPECT_EQ(questions, 3);
    EXPECT_FALSE(app->WantToClose());
    EXPECT_EQ(app->status(), 1);
    clickTool(*app, 1010);
    EXPECT_EQ(questions, 4);
    EXPECT_TRUE(app->WantToClose());
    EXPECT_NE(app->status(), 1);
}

TEST_F(MenuActionTest, WindowCommandsWorkOnTheChildWindowsOfTheApplicationAtTheTimeOfChoosing) {
    auto app = startWindow();
    auto a = child(), b = child();
    drain();
    // The commands build on each other: 2002 minimises both children, 2003 brings them back to
    // normal, 2006 takes the list from two to one and 2007 empties it.
    EXPECT_TRUE(choose(*app, 2002));
    EXPECT_EQ(a->getFrameState(), host::kFrameMinimized);
    EXPECT_EQ(b->getFrameState(), host::kFrameMinimized);
    clickTool(*app, 2003);
    EXPECT_EQ(a->getFrameState(), host::kFrameNormal);
    EXPECT_TRUE(choose(*app, 2006));
    EXPECT_EQ(app->GetChildList().array()->size(), 1u);
    EXPECT_TRUE(choose(*app, 2007));
    EXPECT_TRUE(app->GetChildList().array()->empty());
    // No child is left by now, so these three are checked only for being accepted with an empty
    // list.
    for (int id : {2001, 2004, 2005})
        EXPECT_TRUE(choose(*app, id)) << id;
}

TEST_F(MenuActionTest, ProgramButtonsStartTheExecutablesNamedAtStartAndNothingElse) {
    // The started scripts report through this named pipe, which lets the test wait for them
    // without polling.
    std::string fifo = dir + "/said";
    ::mkfifo(fifo.c_str(), 0600);
    auto script = [&](const std::string& name, mode_t mode) {
        // The script writes its own path and its argument count, ending in a bar: "calc" started
        // without arguments gives its path and ":0|".
        std::ofstream(dir + "/" + name) << "#!/bin/sh\nprintf '%s:%s|' \"$0\" \"$#\" > '" << fifo << "'\n";
        ::chmod((dir + "/" + name).c_str(), mode);
        return dir + "/" + name;
    };
    // The third file gets mode 0644, with no execute bit, so it exists but cannot be started.
    std::string calc = script("calc", 0755), explorer = script("files", 0755),
                plain = script("word.exe", 0644);
    writeIni({"[EXE]", "RECHNER=" + calc, "EXPLORER=" + explorer, "WORD=" + plain});
    auto app = startWindow();
    // Read once at start: a later change of the file does not reach the buttons.
    writeIni({"[EXE]", "RECHNER=", "EXPLORER=", "WORD=" + calc});
    auto heard = [&] {
        // Opening for reading blocks until a script opens the pipe for writing, and the loop ends
        // when read returns 0 after the writer has closed it. If no script starts, the test hangs
        // here instead of failing.
        int fd = ::open(fifo.c_str(), O_RDONLY);
        std::string out;
        char buffer[512];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            out.append(buffer, size_t(n));
        ::close(fd);
        return out;
    };
    clickTool(*app, 4003);  // not executable: starts nothing, says nothing
    clickTool(*app, 4001);
    EXPECT_EQ(heard(), calc + ":0|");
    clickTool(*app, 4002);
    // Unlike the first program, this one is started with one argument.
    EXPECT_EQ(heard(), explorer + ":1|");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MenuActionTest, ProductInformationShowsItsTwentySixLines) {
    auto app = startWindow();
    EXPECT_TRUE(choose(*app, 3001));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Produktinformation");
    std::vector<std::string> lines;
    // The added semicolon ends the last line too, so the loop needs no special case after it:
    // "a;;b;" splits into "a", "" and "b", keeping empty lines.
    std::string text = boxes[0].text + ";";
    for (size_t start = 0, end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "VOROVOZ Version 1.1");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[3], "Nach Erhalt der Angebote können die entsprechenden Kosten verglichen werden."_cp);
    EXPECT_EQ(lines[18], "eindeutiges Pflichtfeld: Vorovoznummer (automatische Vergabe)");
    EXPECT_EQ(lines[25],
              "die Menge für Preisvergleich wird nur übernommen, falls sie noch nicht gepflegt wurde."_cp);
    int empty = int(std::count(lines.begin(), lines.end(), ""));
    EXPECT_EQ(empty, 7);
}

// Finds an about box on the desktop whose status is 1, or gives null; the test uses it both to
// reach the open box and to show that none remains.
std::shared_ptr<vkAbout> openAbout() {
    for (const auto& c : host::AppDesktop()->childList())
        if (auto box = std::dynamic_pointer_cast<vkAbout>(c); box && box->status() == 1)
            return box;
    return nullptr;
}

TEST_F(MenuActionTest, TheAboutBoxShowsInfoWithItsPictureAndEndsOnEnter) {
    auto app = startWindow();
    std::string title, program, version;
    int picture = 0;
    // Queued before the click, because the step has to run while the box is open. It copies the
    // values out, since the box is gone once Enter has ended it.
    idleSteps.push_back([&] {
        auto box = openAbout();
        ASSERT_TRUE(box);
        title = box->shownTitle();
        program = box->Program();
        version = box->Version();
        picture = box->Bitmap();
        host::input::key(13);
    });
    clickTool(*app, 3002);
    // An empty queue shows that the step was taken; otherwise the strings below would still be
    // unset.
    EXPECT_TRUE(idleSteps.empty());
    EXPECT_EQ(title, "Info");
    EXPECT_EQ(program, "Quorvant");
    EXPECT_EQ(version, "Version 1.1");
    EXPECT_EQ(picture, 2101);
    EXPECT_FALSE(openAbout());
}

}  // namespace
