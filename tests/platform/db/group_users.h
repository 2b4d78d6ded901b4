#pragma once
// A data directory the buyers of a department share: several users of one group, each with umask
// 022, a group-writable (often setgid) folder, and users outside the group on the same machine. The
// users are made by the test itself: forked children that switch to user and group ids no account
// uses, so that no user database names them (as two machines' local users of one group are unknown
// to each other's).

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "platform/db/ntx_format.h"
#include "platform/db/stale_indexes.h"
#include "tests/platform/db/db_test_support.h"
#include "tests/platform/db/process_test_support.h"

namespace host::db::test {

// The first error of body as "code oscode description", or "done" when it answered true without one.
template <class F>
std::string outcome(F body) {
    ErrorLog errors;
    setErrorHandler(errors.handler());
    bool done = false;
    try {
        done = body();
    } catch (const Error& e) {
        errors.errors.push_back(e);
    }
    if (!errors.errors.empty())
        return std::to_string(errors.errors[0].genCode) + " " + std::to_string(errors.errors[0].osCode) + " " +
               errors.errors[0].description;
    return done ? "done" : "failed without an error";
}

// Ids no account on a test machine uses.
inline constexpr gid_t kBuyers = 61000;
struct User {
    uid_t uid;
    gid_t ownGroup;
    bool buyer;          // a member of kBuyers
    gid_t project = 0;   // a group of a project the user is in too; 0: none
};
inline constexpr User kAnna{61001, 61001, true};
inline constexpr User kBernd{61002, 61002, true};
inline constexpr User kOutsider{61003, 61003, false};

// Makes this process user, in its own group and kBuyers where it is a buyer; false where it cannot.
inline bool becomeUser(const User& user) {
    std::vector<gid_t> groups{user.ownGroup};
    if (user.buyer)
        groups.push_back(kBuyers);
    if (user.project != 0)
        groups.push_back(user.project);
    return ::setgroups(groups.size(), groups.data()) == 0 &&
           ::setresgid(user.ownGroup, user.ownGroup, user.ownGroup) == 0 &&
           ::setresuid(user.uid, user.uid, user.uid) == 0;
}

class GroupUsersTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "switching users needs root; the modes and groups are checked by the cases "
                            "that need no second user";
        // The scratch folder is the owner's alone; the users reach the data folder through it.
        ::chmod(dir_.c_str(), 0711);
    }

    // Makes the data folder with mode (and kBuyers as its group) and makes it the default path.
    void makeDataDirectory(mode_t mode) {
        data_ = dir_ + "/daten";
        ASSERT_EQ(::mkdir(data_.c_str(), 0700), 0);
        ASSERT_EQ(::chown(data_.c_str(), 0, kBuyers), 0);
        ASSERT_EQ(::chmod(data_.c_str(), mode), 0);
        settings::setDefaultPath(data_);
    }

    // Makes this process user, in its own group and kBuyers where it is a buyer; false where it
    // cannot.
    static bool become(const User& user) { return becomeUser(user); }

    // Runs body as user, with umask 022 (or the one given), in a child; answers whether body
    // answered true.
    template <class F>
    static bool as(const User& user, F body, mode_t umask = 022) {
        return exitStatus(spawn([&] {
                   if (!become(user))
                       return false;
                   ::umask(umask);
                   return body();
               })) == 0;
    }

    // The outcome of body run as user, in a child.
    template <class F>
    static std::string outcomeAs(const User& user, F body, mode_t umask = 022) {
        Pipe said;
        as(
            user,
            [&] {
                said.putLine(outcome(body));
                return true;
            },
            umask);
        said.closeWrite();
        return said.getLine().value_or("no answer");
    }

    struct stat statOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat((data_ + "/" + name).c_str(), &st), 0) << name;
        return st;
    }

    // Whether the note beside the table names the index of the data folder to be built again.
    bool notedToBuildAgain(const std::string& table, const std::string& index) const {
        std::vector<std::string> noted = StaleIndexes::read(data_ + "/" + table);
        return std::find(noted.begin(), noted.end(), index) != noted.end();
    }

    std::string data_;
};

}  // namespace host::db::test
