// Console windows opened in the graphical application: placement by position code against the
// desktop or the application object, the application-window hand-over and modal states on open and
// close, cell geometry and the position tests.

#include "library/textmode/vkCrt.h"

#include <cmath>

#include "library/dialogs/app_functions.h"
#include "platform/core/literal.h"
#include "platform/gui/focus.h"
#include "platform/gui/input_state.h"
#include "tests/library/dialogs/form_fixture.h"

namespace {

using host::Value;

class CrtTest : public DialogTest {
protected:
    void TearDown() override {
        for (auto& crt : opened)
            if (crt->status() == 1)
                CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)));
    }
    std::shared_ptr<vkCrt> open(Value code, Value rows = {}, Value cols = {}, Value autoModal = {},
                                Value modal = {}) {
        auto crt = OPENCRT("Konsole", &previous, code, rows, cols, autoModal, modal);
        opened.push_back(crt);
        return crt;
    }
    host::ObjectRef previous;
    std::vector<std::shared_ptr<vkCrt>> opened;
};

TEST_F(CrtTest, APositionCodePlacesTheEstimateAgainstTheDesktop) {
    struct Case {
        Value code, rows, cols;
        double x, y;
    } cases[] = {
        {{}, {}, {}, 188, 195},  // centred: 648 × 377 on 1024 × 768
        {1, {}, {}, 0, 391},     // top left
        {2, {}, {}, 0, 0},       // bottom left
        {3, {}, {}, 376, 391},   // top right
        {4, {}, {}, 376, 0},     // bottom right
        {0, 43, 80, 188, 69},    // 648 × 629
        {0, 25, 132, 0, 195},    // 1069.2 wide: Int(-22.6) is -22, ...
        {-1, {}, {}, 0, 0},      // codes outside 0 to 9 and fractions: the desktop corner
        {10, {}, {}, 0, 0},     {2.5, {}, {}, 0, 0}, {"oben", {}, {}, 188, 195},  // not a number: 0
    };
    cases[6].x = std::trunc((1024 - 1069.2) / 2);
    for (const Case& c : cases) {
        auto crt = open(c.code, c.rows, c.cols);
        EXPECT_DOUBLE_EQ(crt->xPos(), c.x) << c.code.number();
        EXPECT_DOUBLE_EQ(crt->yPos(), c.y) << c.code.number();
        CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)), Value(previous));
    }
}

TEST_F(CrtTest, OpeningMakesAModalApplicationWindowWithTheMouseOn) {
    auto before = host::SetAppWindow();
    auto crt = open({});
    EXPECT_EQ(crt->maxRow(), 25);
    EXPECT_EQ(crt->maxCol(), 80);
    EXPECT_EQ(crt->title(), "Konsole");
    EXPECT_EQ(crt->GetModalState(), 2);
    EXPECT_EQ(host::detail::modalWindow(), crt);
    EXPECT_FALSE(crt->lAutoModal);
    EXPECT_TRUE(crt->mouseOn());
    EXPECT_FALSE(crt->closeAble());
    EXPECT_EQ(host::SetAppWindow(), crt);
    EXPECT_EQ(previous, before);
    EXPECT_TRUE(isDerivedFrom(*crt, "vkCrt"));
    EXPECT_TRUE(isDerivedFrom(*crt, "HostConsoleWindow"));

    CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)), Value(previous));
    EXPECT_EQ(crt->status(), 0);
    EXPECT_EQ(host::SetAppWindow(), before);
    EXPECT_EQ(host::detail::modalWindow(), nullptr);
}

TEST_F(CrtTest, NotModalMeansNotAutoModalEither) {
    auto crt = open({}, {}, {}, true, false);
    EXPECT_FALSE(crt->lAutoModal);
    EXPECT_EQ(crt->GetModalState(), 1);
    EXPECT_EQ(host::detail::modalWindow(), nullptr);
}

TEST_F(CrtTest, CodesAboveFourPlaceInsideTheApplicationObject) {
    // A window of 800 × 600 at {100, 50} on the desktop: a border of 4 and a title bar leave a
    // drawing area of 792 × 573. The default estimate is 648 × 377.
    auto app = host::make<vkDialog>(Value(), Value(), Value::array({100, 50}), Value::array({800, 600}));
    app->Create();
    ASSERT_EQ(app->drawingArea()->currentSize().width, 792);
    ASSERT_EQ(app->drawingArea()->currentSize().height, 573);
    auto keepApp = GETAPP();
    GETAPP(Value(std::static_pointer_cast<host::Object>(app)));
    struct Case {
        int code;
        double x, y;
    } cases[] = {
        {5, 172, 148},  // centred in the window
        {6, 104, 250},  // top left, inside the border
        {7, 104, 54},   // bottom left, inside the border
        {8, 244, 246},  // top right
        {9, 244, 54},   // bottom right, the border offset on y only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto crt = open(c.code);
        EXPECT_DOUBLE_EQ(crt->xPos(), c.x);
        EXPECT_DOUBLE_EQ(crt->yPos(), c.y);
        // On the window, not near the desktop's corner.
        EXPECT_GE(crt->xPos(), 100);
        EXPECT_GE(crt->yPos(), 50);
        EXPECT_LE(crt->xPos() + 648, 900);
        EXPECT_LE(crt->yPos() + 377, 650);
        CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)), Value(previous));
    }
    // A console window as application object: its own size and corner, no border offset.
    auto console = open(9);
    GETAPP(Value(std::static_pointer_cast<host::Object>(console)));
    auto crt5 = open(5, 10, 20);
    EXPECT_DOUBLE_EQ(crt5->xPos(), std::trunc((console->xSize() - 162) / 2) + 244);
    EXPECT_DOUBLE_EQ(crt5->yPos(), std::trunc((console->ySize() - 150.8) / 2) + 54);
    GETAPP(Value(keepApp));
    app->Destroy();
}

TEST_F(CrtTest, ClosingHandsTheApplicationBackAndEndsItsModalStateWhenAutoModal) {
    for (bool autoModal : {true, false}) {
        auto dialog =
            host::make<vkDialog>(Value(), Value(), Value::array({10, 10}), Value::array({300, 200}));
        dialog->Create();
        dialog->setModalState(Value(2));
        host::SetAppWindow(dialog);
        auto crt = open({}, {}, {}, autoModal);
        EXPECT_EQ(previous, dialog);
        CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)), Value(previous));
        EXPECT_EQ(host::SetAppWindow(), dialog);
        EXPECT_EQ(focus(), dialog);
        EXPECT_EQ(dialog->getModalState(), autoModal ? 1 : 2) << autoModal;
        dialog->setModalState(Value(1));
        dialog->Destroy();
    }
}

TEST_F(CrtTest, ClosingSomethingElseOrWithoutAPreviousWindowChangesNothingElse) {
    auto crt = open({});
    auto app = host::SetAppWindow();
    CLOSECRT(Value(42), Value(previous));
    CLOSECRT(Value(std::static_pointer_cast<host::Object>(host::make<vkDialog>())), Value(previous));
    EXPECT_EQ(crt->status(), 1);
    EXPECT_EQ(host::SetAppWindow(), app);
    CLOSECRT(Value(std::static_pointer_cast<host::Object>(crt)));
    EXPECT_EQ(crt->status(), 0);
    EXPECT_EQ(host::SetAppWindow(), app);  // no previous window: the role is not handed back
    host::SetAppWindow(std::dynamic_pointer_cast<host::Window>(previous));
}

TEST_F(CrtTest, CellsConvertToPixelsAndPositionsTestTheirEdges) {
    auto crt = open({});
    double width = crt->currentSize().width, height = crt->currentSize().height;
    EXPECT_EQ(COL2X(*crt, 0), 0);
    EXPECT_EQ(COL2X(*crt, 80), std::trunc(80 * (width / 80)));
    EXPECT_EQ(COL2X(*crt, 3), std::trunc(3 * (width / 80)));
    EXPECT_EQ(ROW2X(*crt, 2), std::trunc(2 * (height / 25)));
    EXPECT_EQ(width, 80 * crt->fontWidth());
    EXPECT_EQ(height, 25 * crt->fontHeight());

    Value window(std::static_pointer_cast<host::Object>(crt));
    double x = crt->xPos(), y = crt->yPos();
    EXPECT_TRUE(MOUSEINXBP(window, Value::array({x, y})));
    EXPECT_TRUE(MOUSEINXBP(window, Value::array({x + width, y + height})));  // right and top edges
    EXPECT_FALSE(MOUSEINXBP(window, Value::array({x + width + 1, y})));
    EXPECT_FALSE(MOUSEINXBP(window, Value::array({x, y - 1})));

    host::TextBrowse browse(crt, 2, 5, 12, 40);  // headings on row 2: data rows 3 to 12
    EXPECT_EQ(*browse.viewArea().array(), (host::Array{3, 5, 12, 40}));
    for (auto [row, col, inside] : {std::tuple{3, 5, true},
                                    {12, 40, true},
                                    {2, 5, false},
                                    {13, 5, false},
                                    {3, 4, false},
                                    {3, 41, false}})
        EXPECT_EQ(MOUSEINTB(browse, Value::array({row, col})), inside) << row << "," << col;
}

TEST_F(CrtTest, CellsTakeTextAndTheMouseFindsThem) {
    auto crt = open({}, 5, 10);
    crt->write({1, 2}, "Müller"_cp);
    crt->write({4, 7}, "abcdef");  // cut at the row's end
    EXPECT_EQ(crt->rowText(1), "  Müller  "_cp);
    EXPECT_EQ(crt->rowText(4), "       abc");
    // Row 0 is the top row, the y axis grows upwards.
    auto top = crt->cellAt({1, crt->ySize() - 1});
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, (host::ConsoleWindow::CellPos{0, 0}));
    auto cell = crt->cellAt({crt->fontWidth() * 2.5, crt->fontHeight() * 3.5});
    ASSERT_TRUE(cell);
    EXPECT_EQ(*cell, (host::ConsoleWindow::CellPos{1, 2}));
    EXPECT_FALSE(crt->cellAt({-1, 3}));
}

}  // namespace
