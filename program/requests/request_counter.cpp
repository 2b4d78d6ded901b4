#include "program/requests/request_counter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/literal.h"

namespace vorovoz {

int highestRequestNumber(host::db::WorkArea& requests) {
    int highest = 0;
    for (uint32_t r = 1, n = requests.lastRec(); r <= n; ++r) {
        requests.goTo(r);
        highest = std::max(highest, std::atoi(requests.fieldGet("ANFRNR").text().c_str()));
    }
    return highest;
}

CounterDraw drawFromCounter(host::db::WorkArea& counter, host::db::WorkArea& requests) {
    const std::string title = "Vorovoz Nr.";
    if (counter.eof())
        return {
            std::nullopt,
            "Der Nummernzähler ANFRNR.DBF enthält keinen Satz.;Die Vorovoz kann nicht numeriert werden."_cp,
            title};
    if (!counter.lockRecord())
        return {std::nullopt, "Kann Satzsperre nicht durchführen!"_cp, "Satzsperre"};
    counter.skip(0);
    CounterDraw draw;
    int next = std::max(int(counter.fieldGet("ANFRNR").number()), highestRequestNumber(requests)) + 1;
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
