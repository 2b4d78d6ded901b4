// The record search: the record text and the move to the last key of a prefix, and the search
// dialog driven by keys over a supplier window's table: the index search by prefix, not found,
// the full-text search, cancel, and the window following the record taken.

#include <variant>

#include "library/controls/vkCheckBox.h"
#include "library/controls/vkListBox.h"
#include "library/data/notification_bracket.h"
#include "platform/core/cp850.h"
#include "platform/db/collation.h"
#include "platform/events/event_queue.h"
#include "platform/events/key_codes.h"
#include "program/masterdata/search_dialog.h"
#include "program/masterdata/search_functions.h"
#include "program/masterdata/supplier_window.h"
#include "program/services/action_registry.h"
#include "tests/program/requests/requests_fixture.h"

namespace {

using host::Value;

// The successor of a prefix is the next key of the index's own order: every key that begins with
// the prefix sorts before it, and no character lies between the prefix's last one and its successor.
TEST(SearchKeys, TheSuccessorIsTheNextKeyOfTheIndexOrder) {
    using host::Collation;
    for (Collation collation : {Collation::German, Collation::Bytes}) {
        SCOPED_TRACE(collation == Collation::German ? "German" : "bytes");
        const host::db::CollationTable& order = host::db::collationTable(collation);
        for (int c = 0; c < 256; ++c) {
            const std::string key = std::string("AB") + char(c);
            std::optional<std::string> next = vorovoz::successorKey(key, order);
            SCOPED_TRACE(c);
            if (order.weight(uint8_t(c)) == 255) {
                EXPECT_EQ(next, vorovoz::successorKey("AB", order));  // the greatest: carried
                continue;
            }
            ASSERT_TRUE(next.has_value());
            ASSERT_EQ(next->size(), 3u);
            EXPECT_EQ(next->substr(0, 2), "AB");
            const auto last = static_cast<uint8_t>(next->back());
            for (int x = 0; x < 256; ++x) {
                EXPECT_LT(order.compare(key + char(x), *next + ' '), 0) << x;
                int w = order.weight(uint8_t(x));
                EXPECT_FALSE(w > order.weight(uint8_t(c)) && w < order.weight(last)) << x;
            }
            EXPECT_GT(order.compare(std::string_view(*next), std::string_view(key)), 0);
        }
        const std::string greatest(1, char(order.byteOf(255)));
        EXPECT_EQ(vorovoz::successorKey(greatest, order), std::nullopt);
        EXPECT_EQ(vorovoz::successorKey(greatest + greatest, order), std::nullopt);
        EXPECT_EQ(vorovoz::successorKey("", order), std::string("\x01"));
    }
    // The German order puts each umlaut right after its base letter, ß after s.
    const host::db::CollationTable& german = host::db::collationTable(host::Collation::German);
    EXPECT_EQ(vorovoz::successorKey("A", german), "Ä"_cp);
    EXPECT_EQ(vorovoz::successorKey("Gus", german), "Guß"_cp);
}

class Search : public requests_test::RecordWindowTest {
protected:
    void SetUp() override {
        for (auto [name, name1] :
             {std::pair{"AA1", "Alpha"}, {"AB1", "Beta"}, {"AB2", "Gamma"}, {"AC1", "Abel"}})
            addRecord("LIEF.DBF",
                      {{"LIEFNAME", Value(name)}, {"NAME1", Value(name1)}, {"ORT", Value("Bonn")}});
        vorovoz::runAction("LIEFDLG");
        host::test::settle();
        window = frontWindow<vorovoz::LIEF>();
        ASSERT_TRUE(window);
    }
    void TearDown() override { host::test::setIdleHook({}); }

    // Runs the search from the window with the steps done, one per idle moment of its loop.
    Value search(std::vector<std::function<void(vorovoz::SUCHEN&)>> steps) {
        Value result;
        withDialogSteps<vorovoz::SUCHEN>(std::move(steps), [&] {
            host::SetAppFocus(window);
            host::test::settle();
            result =
                vorovoz::runAction("SEEKRECORD", {Value(std::static_pointer_cast<host::Object>(window))});
        });
        return result;
    }
    static void typeInto(vorovoz::SUCHEN& d, const std::string& text) {
        host::SetAppFocus(d.sle("sleSeek"));
        for (char c : text)
            host::input::key(static_cast<unsigned char>(c));
    }
    static std::vector<std::string> listed(vorovoz::SUCHEN& d) {
        std::vector<std::string> out;
        for (const auto& row : d.found())
            out.push_back(row.first.substr(0, 10));
        return out;
    }
    // Suppliers whose names order by the German collation: umlauts after their base letter, ß after s.
    void addGermanNames() {
        for (auto [name, name1] : {std::pair{"M1", "Müller"},
                                   {"M2", "Mueller"},
                                   {"M3", "Muster"},
                                   {"M4", "Maß"},
                                   {"M5", "Mast"},
                                   {"M6", "Mäder"},
                                   {"M7", "Nagel"}})
            addRecord("LIEF.DBF",
                      {{"LIEFNAME", Value(name)}, {"NAME1", Value(host::cp850::fromUtf8(name1))}});
    }
    // The second definition, by the supplier's name, chosen in the order box.
    static void chooseSupplierName(vorovoz::SUCHEN& d) {
        host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(d.control("ComboBox")));
        host::input::key(host::key::kDown);
    }
    // The first field of each row the list shows, in UTF-8 without trailing blanks.
    static std::vector<std::string> shownNames(vorovoz::SUCHEN& d) {
        std::vector<std::string> out;
        auto list = std::dynamic_pointer_cast<host::ListBox>(d.control("ListBox"));
        for (int i = 1; i <= list->numItems(); ++i) {
            std::string row = list->getItem(i);
            out.push_back(host::cp850::toUtf8(host::text::trimRight(row.substr(0, row.find('\xB3')))));
        }
        return out;
    }
    // The rows the list shows, cut to the short name.
    static std::vector<std::string> shownRows(vorovoz::SUCHEN& d) {
        std::vector<std::string> out;
        auto list = std::dynamic_pointer_cast<host::ListBox>(d.control("ListBox"));
        for (int i = 1; i <= list->numItems(); ++i)
            out.push_back(list->getItem(i).substr(0, 10));
        return out;
    }
    // One index search by the short name for each key, started with Enter; each key's rows are
    // compared with those expected.
    struct Listed {
        std::string key;
        std::vector<std::string> rows;
    };
    void expectListed(const std::vector<Listed>& cases) {
        std::vector<std::function<void(vorovoz::SUCHEN&)>> steps;
        for (std::size_t i = 0; i <= cases.size(); ++i)
            steps.push_back([&, i](vorovoz::SUCHEN& d) {
                if (i > 0) {
                    EXPECT_EQ(shownRows(d), cases[i - 1].rows) << "\"" << cases[i - 1].key << "\"";
                }
                if (i == cases.size()) {
                    host::input::click(d.button("PBCancel"), {5, 5});
                    return;
                }
                d.sle("sleSeek")->SetData(Value(cases[i].key));
                host::SetAppFocus(d.sle("sleSeek"));
                host::input::key(13);
            });
        EXPECT_TRUE(search(std::move(steps)).isNil());
    }
    std::string shown() const { return host::text::trimRight(window->sle("Liefname")->text()); }

    std::shared_ptr<vorovoz::LIEF> window;
};

TEST_F(Search, TheIndexSearchListsThePrefixRangeAndTakingARowMovesTheWindow) {
    std::vector<std::string> rows;
    std::string firstRow;
    Value result = search({
        [](vorovoz::SUCHEN& d) {
            EXPECT_EQ(d.combo("ComboBox")->entry()->text().substr(0, 8), "Kurzname");
            EXPECT_FALSE(d.button("PBSeek")->isEnabled());
            EXPECT_FALSE(d.button("PBOK")->isEnabled());
            typeInto(d, "AB");
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            rows = listed(d);
            firstRow = d.found().front().first;
            EXPECT_TRUE(d.button("PBOK")->isEnabled());
            host::SetAppFocus(std::dynamic_pointer_cast<host::Window>(d.control("ListBox")));
            host::input::key(host::key::kDown);  // the second row
        },
        [](vorovoz::SUCHEN& d) {
            host::input::click(d.button("PBOK"), {5, 5});
        },
    });
    EXPECT_EQ(result, Value(true));
    EXPECT_EQ(rows, (std::vector<std::string>{"AB1       ", "AB2       "}));
    // The fields at their full width, joined by the vertical line.
    EXPECT_EQ(firstRow, "AB1        \xB3 Beta" + std::string(26, ' ') + " \xB3 " + std::string(30, ' ') +
                            " \xB3 Bonn" + std::string(16, ' '));
    EXPECT_EQ(shown(), "AB2");
    EXPECT_EQ(host::db::area(window->dbSelect()).order(), 1);
}

TEST_F(Search, TakingARowFoundByAnotherOrderKeepsTheWindowsOrder) {
    host::db::area(window->dbSelect()).setOrder(3);  // the window sorted by postcode
    std::string shownOrder;
    Value result = search({
        [&](vorovoz::SUCHEN& d) {
            // The box offers the first definition, whatever order the window stands in.
            shownOrder = host::text::trimRight(d.combo("ComboBox")->entry()->text());
            chooseSupplierName(d);
            typeInto(d, "Gam");
            host::input::key(13);
        },
        [](vorovoz::SUCHEN& d) {
            ASSERT_EQ(d.found().size(), 1u);
            host::input::key(13);  // the list has the focus: Enter takes the marked row
        },
    });
    EXPECT_EQ(shownOrder, "Kurzname");
    EXPECT_EQ(result, Value(true));
    EXPECT_EQ(shown(), "AB2");
    EXPECT_EQ(host::db::area(window->dbSelect()).order(), 3);
}

TEST_F(Search, OkWithTheMarkTakenAwayTakesNothing) {
    bool openAfterOk = false;
    Value result = search({
        [](vorovoz::SUCHEN& d) {
            typeInto(d, "AB");
            host::input::key(13);
        },
        [](vorovoz::SUCHEN& d) {
            // The user takes the first row's mark away; OK stays enabled.
            std::dynamic_pointer_cast<host::ListBox>(d.control("ListBox"))->setData(Value(1), false);
            ASSERT_TRUE(d.button("PBOK")->isEnabled());
            host::input::click(d.button("PBOK"), {5, 5});
        },
        [&](vorovoz::SUCHEN& d) {
            openAfterOk = d.status() == 1;
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_TRUE(result.isNil());
    EXPECT_EQ(shown(), "AA1");
}

TEST_F(Search, OfTwoDefinitionsWithOneCaptionTheFirstSearches) {
    window->sendMessage("aSuchen", {Value::array({
                                       vorovoz::searchRow("Kurzname", 2, {"NAME1"}, "Kurzname suchen"),
                                       vorovoz::searchRow("Kurzname", 1, {"LIEFNAME"}, "Kurzname suchen"),
                                   })});
    std::vector<std::string> rows;
    search({
        [](vorovoz::SUCHEN& d) {
            EXPECT_EQ(d.combo("ComboBox")->list()->numItems(), 2);
            typeInto(d, "Be");  // a name (Beta), not a short name
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            rows = shownNames(d);
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"Beta"}));
}

TEST_F(Search, NothingFoundSaysSoAndCancelLeavesTheRecord) {
    Value result = search({
        [](vorovoz::SUCHEN& d) {
            typeInto(d, "ab");  // letter case counts
            host::input::key(13);
        },
        [](vorovoz::SUCHEN& d) {
            EXPECT_TRUE(d.found().empty());
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    EXPECT_TRUE(result.isNil());
    EXPECT_EQ(boxes.back(), "Information|Kurzname;ab;nicht gefunden!");
    EXPECT_EQ(shown(), "AA1");
}

TEST_F(Search, AfterASearchTheFocusIsOnTheListOrBackInTheEntry) {
    auto focusName = [](vorovoz::SUCHEN& d) -> std::string {
        auto focus = host::SetAppFocus();
        for (const char* name : {"sleSeek", "ListBox", "PBOK", "PBSeek", "PBCancel", "ComboBox"})
            if (focus == std::dynamic_pointer_cast<host::Window>(d.control(name)))
                return name;
        return focus == d.shared_from_this() ? "the dialog" : "elsewhere";
    };
    // The focus is read once the queued focus events of the search have all been handled.
    Value result = search({
        [](vorovoz::SUCHEN& d) {
            typeInto(d, "AB");
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            ASSERT_EQ(d.found().size(), 2u);
            EXPECT_EQ(focusName(d), "ListBox");
            typeInto(d, "X");  // "ABX" is not there
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            EXPECT_EQ(boxes.back(), "Information|Kurzname;ABX;nicht gefunden!");
            EXPECT_EQ(focusName(d), "sleSeek");
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    EXPECT_TRUE(result.isNil());
}

TEST_F(Search, TheFullTextSearchScansTheFirstShownFieldAndLeavesOrderAndRecord) {
    Value result = search({
        [](vorovoz::SUCHEN& d) {
            std::dynamic_pointer_cast<vkCheckBox>(d.control("volltext"))->selection(true);
            typeInto(d, "B");
            host::input::key(13);
        },
        [](vorovoz::SUCHEN& d) {
            // "B" stands in the short names AB1 and AB2; "Beta" and "Abel" are in NAME1, not scanned.
            EXPECT_EQ(listed(d), (std::vector<std::string>{"AB1       ", "AB2       "}));
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    EXPECT_TRUE(result.isNil());
    EXPECT_EQ(shown(), "AA1");
    EXPECT_EQ(host::db::area(window->dbSelect()).recno(), 1u);
}

TEST_F(Search, TheIncrementalSearchFollowsEveryKeyAndWaitsForARowToBeMarked) {
    writeIni({"[OPTIONS]", "CLOSE=OFF", "SEEK=INCREMENTAL"});
    auto rows = [](vorovoz::SUCHEN& d) {
        return std::dynamic_pointer_cast<host::ListBox>(d.control("ListBox"))->numItems();
    };
    // Typed keys are queued: each step sees what the keys of the step before did.
    Value result = search({
        [&](vorovoz::SUCHEN& d) {
            // Neither the search button nor the full-text box exists in this mode.
            EXPECT_NE(d.button("PBSeek")->status(), 1);
            EXPECT_NE(std::dynamic_pointer_cast<host::Window>(d.control("volltext"))->status(), 1);
            typeInto(d, "A");
        },
        [&](vorovoz::SUCHEN& d) {
            EXPECT_EQ(listed(d),
                      (std::vector<std::string>{"AA1       ", "AB1       ", "AB2       ", "AC1       "}));
            host::input::key('B');
        },
        [&](vorovoz::SUCHEN& d) {
            EXPECT_EQ(listed(d), (std::vector<std::string>{"AB1       ", "AB2       "}));
            EXPECT_EQ(rows(d), 2);
            // No row is marked, OK waits, and the typing goes on in the entry.
            EXPECT_FALSE(d.button("PBOK")->isEnabled());
            EXPECT_EQ(host::SetAppFocus(), d.sle("sleSeek"));
            host::input::key(host::key::kBackspace);
            host::input::key(host::key::kBackspace);
        },
        [&](vorovoz::SUCHEN& d) {
            EXPECT_EQ(rows(d), 0);
            EXPECT_FALSE(d.button("PBOK")->isEnabled());
            host::input::key('X');
        },
        [&](vorovoz::SUCHEN& d) {
            EXPECT_EQ(rows(d), 0);  // nothing found: the list empties without a message
            host::input::key(host::key::kBackspace);
            typeInto(d, "AC");
        },
        [&](vorovoz::SUCHEN& d) {
            EXPECT_EQ(rows(d), 1);
            // The first row stands at the top of the list (y counts upwards).
            auto list = std::dynamic_pointer_cast<host::Window>(d.control("ListBox"));
            host::input::click(list, {5, list->currentSize().height - 5});
        },
        [](vorovoz::SUCHEN& d) {
            EXPECT_TRUE(d.button("PBOK")->isEnabled());
            host::input::click(d.button("PBOK"), {5, 5});
        },
    });
    EXPECT_EQ(result, Value(true));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(shown(), "AC1");
}

TEST_F(Search, GermanNamesAreFoundInTheCollationsOrderByPrefixAndByFullText) {
    addGermanNames();
    std::vector<std::string> prefixM, prefixMu, fullText;
    search({
        [&](vorovoz::SUCHEN& d) {
            chooseSupplierName(d);
            typeInto(d, "M");
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            prefixM = shownNames(d);
            typeInto(d, host::cp850::fromUtf8("ü"));
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            prefixMu = shownNames(d);
            std::dynamic_pointer_cast<vkCheckBox>(d.control("volltext"))->selection(true);
            host::SetAppFocus(d.sle("sleSeek"));
            host::input::key(host::key::kHome);
            host::input::key(host::key::kDelete);
            host::input::key(host::key::kDelete);
            typeInto(d, host::cp850::fromUtf8("ß"));
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            fullText = shownNames(d);
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    // Umlauts follow their base letter, ß follows s.
    EXPECT_EQ(prefixM, (std::vector<std::string>{"Mast", "Maß", "Mäder", "Mueller", "Muster", "Müller"}));
    EXPECT_EQ(prefixMu, (std::vector<std::string>{"Müller"}));
    EXPECT_EQ(fullText, (std::vector<std::string>{"Maß"}));
}

TEST_F(Search, TheIncrementalSearchFollowsTheTypingInTheGermanOrder) {
    writeIni({"[OPTIONS]", "CLOSE=OFF", "SEEK=INCREMENTAL"});
    addGermanNames();
    constexpr int kBack = host::key::kBackspace;
    // What is typed (UTF-8 characters, or Backspace) and the names then listed, by the supplier's
    // name. Each key searches the range of keys beginning with the entry's text at once.
    struct Step {
        std::vector<std::variant<const char*, int>> keys;
        std::vector<std::string> listed;
    };
    const std::vector<Step> typing = {
        {{"M"}, {"Mast", "Maß", "Mäder", "Mueller", "Muster", "Müller"}},
        {{"a"}, {"Mast", "Maß"}},
        {{"ß"}, {"Maß"}},
        {{kBack, "s"}, {"Mast"}},  // "Mas" ends before "Maß", its successor key
        {{kBack, kBack, "ä"}, {"Mäder"}},
        {{kBack, "u"}, {"Mueller", "Muster"}},
        {{"e"}, {"Mueller"}},
        {{kBack, kBack, "ü"}, {"Müller"}},
        {{"x"}, {}},  // nothing begins so: the list empties, and no message
        {{host::key::kLeft}, {}},
        {{kBack, kBack, kBack}, {}},
    };
    auto typeStep = [](const Step& step) {
        for (const auto& k : step.keys) {
            if (std::holds_alternative<int>(k))
                host::input::key(std::get<int>(k));
            else
                for (char c : host::cp850::fromUtf8(std::get<const char*>(k)))
                    host::input::key(static_cast<unsigned char>(c));
        }
    };
    std::vector<std::function<void(vorovoz::SUCHEN&)>> steps;
    steps.push_back([&](vorovoz::SUCHEN& d) {
        chooseSupplierName(d);
        host::SetAppFocus(d.sle("sleSeek"));
        typeStep(typing.front());
    });
    for (std::size_t i = 0; i < typing.size(); ++i)
        steps.push_back([&, i](vorovoz::SUCHEN& d) {
            std::string typed = host::cp850::toUtf8(host::text::trimRight(d.sle("sleSeek")->text()));
            EXPECT_EQ(shownNames(d), typing[i].listed) << "after \"" << typed << "\"";
            EXPECT_FALSE(d.button("PBOK")->isEnabled()) << typed;
            EXPECT_EQ(host::SetAppFocus(), d.sle("sleSeek")) << typed;
            if (i + 1 < typing.size())
                typeStep(typing[i + 1]);
            else
                host::input::click(d.button("PBCancel"), {5, 5});
        });
    EXPECT_TRUE(search(std::move(steps)).isNil());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(shown(), "AA1");
}

TEST_F(Search, AKeyEndingInTheLastCharacterListsItsRangeAlone) {
    for (const char* name : {"AB\xFF"
                             "1",
                             "AB\xFF"
                             "2",
                             "\xFF"
                             "1"})
        addRecord("LIEF.DBF", {{"LIEFNAME", Value(name)}});
    struct Case {
        std::string key;
        std::vector<std::string> listed;
    };
    expectListed({
        {"AB\xFF",
         {"AB\xFF"
          "1      ",
          "AB\xFF"
          "2      "}},
        {"\xFF",
         {"\xFF"
          "1        "}},
        {"AB",
         {"AB1       ", "AB2       ",
          "AB\xFF"
          "1      ",
          "AB\xFF"
          "2      "}},
    });
}

TEST_F(Search, TheIndexSearchTakesTheKeyAsTypedButForTrailingBlanks) {
    expectListed({
        {"AB  ", {"AB1       ", "AB2       "}},
        {" AB", {}},          // a leading blank stays part of the key
        {"ab", {}},           // letter case counts
        {"AB1       X", {}},  // longer than the order's keys
        {"AC1", {"AC1       "}},
    });
    EXPECT_EQ(boxes.size(), 3u);  // each search without rows said so
}

TEST_F(Search, DbSeekLastStandsOnTheLastKeyOfThePrefix) {
    int before = host::db::selected();
    host::db::select(window->dbSelect());
    // The window follows its area's moves (to the last record at the end); the search keeps it still.
    NotificationBracket quiet(window->dbSelect());
    host::db::WorkArea& area = host::db::area();
    EXPECT_TRUE(vorovoz::DBSEEKLAST("AB"));
    EXPECT_EQ(host::text::trimRight(area.fieldGet("LIEFNAME").text()), "AB2");
    EXPECT_TRUE(vorovoz::DBSEEKLAST("Z"));  // every key is less: the last record of the order
    EXPECT_EQ(host::text::trimRight(area.fieldGet("LIEFNAME").text()), "AC1");
    area.setOrder(0);
    area.goTo(2);
    EXPECT_FALSE(vorovoz::DBSEEKLAST("A"));
    EXPECT_EQ(area.recno(), 2u);
    area.setOrder(1);
    host::db::select(before);
}

// A prefix that ends in a letter with an accent of the table's code page: the range ends with the
// last key of the prefix, not before its first one.
TEST_F(Search, DbSeekLastStandsOnTheLastKeyOfAPrefixEndingInAnyLetter) {
    const std::string letters = "ÇâìôÿÓ"_cp;
    for (char letter : letters)
        for (const char* n : {"1", "2"})
            addRecord("LIEF.DBF", {{"LIEFNAME", Value(std::string("AB") + letter + n)}});
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("ZZ1")}});
    int before = host::db::selected();
    host::db::select(window->dbSelect());
    NotificationBracket quiet(window->dbSelect());
    host::db::WorkArea& area = host::db::area();
    for (char letter : letters) {
        const std::string prefix = std::string("AB") + letter;
        SCOPED_TRACE(host::cp850::toUtf8(prefix));
        EXPECT_TRUE(vorovoz::DBSEEKLAST(prefix));
        EXPECT_EQ(host::text::trimRight(area.fieldGet("LIEFNAME").text()), prefix + "2");
    }
    host::db::select(before);
}

// The search is opened over a table whose area stands at the end position (a new record being
// entered) and another station appends meanwhile: the area is back at the end position afterwards,
// not on the record that took the number the end position had.
TEST_F(Search, TheEndPositionComesBackAsTheEndPosition) {
    window->appendData();
    host::test::settle();
    host::db::WorkArea& area = host::db::area(window->dbSelect());
    ASSERT_TRUE(area.eof());
    addRecord("LIEF.DBF", {{"LIEFNAME", Value("ZZ9")}, {"NAME1", Value("Anderswo")}});
    Value result = search({
        [](vorovoz::SUCHEN& d) {
            d.sle("sleSeek")->SetData(Value("AB"));
            host::SetAppFocus(d.sle("sleSeek"));
            host::input::key(13);
        },
        [](vorovoz::SUCHEN& d) {
            EXPECT_EQ(d.found().size(), 2u);
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    EXPECT_TRUE(result.isNil());
    EXPECT_TRUE(area.eof()) << "the area stands on record " << area.recno();
    EXPECT_EQ(window->GetChangeState(), 3);
}

// The search reads its own area for the rows, also when the windows behind it selected another one
// meanwhile (the offer window's lookups open, a window taking the display focus).
TEST_F(Search, TheRowsComeFromTheSearchedAreaWhateverIsSelected) {
    addRecord("USER.DBF", {{"NAME", Value("AB-Benutzer")}});
    host::db::selectFree();
    ASSERT_TRUE(host::db::open("USER.DBF"));
    int other = host::db::selected();
    ASSERT_TRUE(host::db::area().addIndex("USER1.NTX"));
    host::db::select(window->dbSelect());
    std::uint32_t before = host::db::area(window->dbSelect()).recno();
    Value result = search({
        [&](vorovoz::SUCHEN& d) {
            host::db::select(other);
            d.sle("sleSeek")->SetData(Value("AB"));
            host::SetAppFocus(d.sle("sleSeek"));
            host::db::select(other);
            host::input::key(13);
        },
        [&](vorovoz::SUCHEN& d) {
            EXPECT_EQ(shownRows(d), (std::vector<std::string>{"AB1       ", "AB2       "}));
            EXPECT_EQ(host::db::selected(), other);
            host::input::click(d.button("PBCancel"), {5, 5});
        },
    });
    EXPECT_TRUE(result.isNil());
    EXPECT_EQ(host::db::area(window->dbSelect()).recno(), before);
    EXPECT_EQ(host::text::trimRight(host::db::area(other).fieldGet("NAME").text()), "AB-Benutzer");
}

}  // namespace
