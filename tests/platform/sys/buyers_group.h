#pragma once
// A group of buyers and two of its members, played by forked children that take ids no account on a
// test machine uses: so no user database names them, as two machines' local users of one group are
// unknown to each other's. Switching ids needs the superuser.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testing_files {

inline constexpr gid_t kBuyers = 61000;
// Anna, whose files are at stake, and Bernd, who lays files for her program.
inline constexpr uid_t kAnna = 61001;
inline constexpr uid_t kBernd = 61002;

// Makes this process the member uid of kBuyers, in a group of its own as well; false where it cannot.
inline bool becomeBuyer(uid_t uid) {
    gid_t groups[] = {gid_t(uid), kBuyers};
    return ::setgroups(2, groups) == 0 && ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// Makes the folder path, of owner and group with mode, open to nobody else meanwhile; false where it
// cannot.
inline bool makeFolder(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    return ::mkdir(path.c_str(), 0700) == 0 && ::chown(path.c_str(), owner, group) == 0 &&
           ::chmod(path.c_str(), mode) == 0;
}

// Runs body in a child as the member uid of kBuyers with umask 022 (or the one given); answers
// whether it answered true.
inline bool asBuyer(uid_t uid, const std::function<bool()>& body, mode_t umask = 022) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!becomeBuyer(uid))
            ::_exit(100);
        ::umask(umask);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_files
