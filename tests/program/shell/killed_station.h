#pragma once
// Another station of the program killed among its writes, in a process of its own: what it left in
// a table's log is a change it never finished.

#include <signal.h>

#include <string>

#include "platform/core/settings.h"
#include "platform/db/database.h"
#include "platform/db/db_file.h"
#include "tests/platform/db/process_test_support.h"

// Kills this process at the next unit's first write of an index after the table's: a save killed
// in the middle of its writes in place.
inline void killAtTheFirstIndexWriteAfterTheTables() {
    host::db::setFaultInjector([tableWritten = false](const char* operation, const std::string& file) mutable {
        if (std::string(operation) != "write")
            return true;
        tableWritten = tableWritten || file.ends_with(".DBF");
        if (tableWritten && file.ends_with(".NTX"))
            ::raise(SIGKILL);
        return true;
    });
}

// A station appends a supplier to LIEF.DBF in `data` with its four indexes and is killed at the
// unit's first write of an index, after the table's (the writes of the indexes before it, the last
// close's record taken out, are no part of it): its unit stays in the log for the next opener.
// Answers whether it was killed there.
inline bool supplierAppendKilledAmongItsWrites(const std::string& data) {
    return host::db::test::exitStatus(host::db::test::spawn([&data] {
               host::settings::setDefaultPath(data);
               if (!host::db::open("LIEF"))
                   return false;
               host::db::WorkArea& a = host::db::area();
               for (const char* index : {"LIEF1", "LIEF2", "LIEF3", "LIEF4"})
                   if (!a.addIndex(index))
                       return false;
               killAtTheFirstIndexWriteAfterTheTables();
               return a.appendBlank() && a.fieldPut("LIEFNAME", std::string("LOST")) && a.commit();
           })) == -1;
}
