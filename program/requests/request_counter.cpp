#include "program/requests/request_counter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/literal.h"
#include "platform/core/settings.h"

namespace vorovoz {

int highestRequestNumber(host::db::WorkArea& requests) {
    // Deleted requests count too: offers may still name them.
    struct AllRecords {
        bool filter = host::settings::setDeleted(false);
        ~AllRecords() { host::settings::setDeleted(filter); }
    } allRecords;
    auto number = [&] { return std::atoi(requests.fieldGet("ANFRNR").text().c_str()); };
    // Without the order the last record is only the last one appended, which two stations saving at
    // once append in either order of their numbers.
    if (requests.order() == 0) {
        int highest = 0;
        for (uint32_t r = 1, n = requests.lastRec(); r <= n; ++r)
            if (requests.goTo(r))
                highest = std::max(highest, number());
        return highest;
    }
    if (!requests.goBottom() || requests.eof())
        return 0;
    return number();
}

CounterDraw drawFromCounter(host::db::WorkArea& counter, host::db::WorkArea& requests) {
    const std::string title = "Vorovoz Nr.";
    if (counter.eof())
        return {
            std::nullopt,
            "Der Nummernzähler ANFRNR.DBF enthält keinen Satz.;Die Vorovoz kann nicht numeriert werden."_cp,
            title};
    // Read before the lock, which is held only while the counter is read and raised: a number drawn
    // meanwhile by another station is in the counter read under the lock.
    const int highest = highestRequestNumber(requests);
    if (!counter.lockRecord())
        return {std::nullopt, "Kann Satzsperre nicht durchführen!"_cp, "Satzsperre"};
    counter.skip(0);
    CounterDraw draw;
    int next = std::max(int(counter.fieldGet("ANFRNR").number()), highest) + 1;
    if (next > kLastRequestNumber)
        draw = {std::nullopt, "Alle sechsstelligen Vorovoz-Nummern sind vergeben.", title};
    else if (counter.fieldPut("ANFRNR", next) && counter.commit())
        draw.number = next;
    else
        draw = {std::nullopt, "Der Nummernzähler ANFRNR.DBF kann nicht geschrieben werden."_cp, title};
    counter.unlockRecord(counter.recno());
    return draw;
}

}  // namespace vorovoz
