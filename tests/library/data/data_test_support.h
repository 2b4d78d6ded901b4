#pragma once
// Fixture of the record-function tests: a temporary data directory with a supplier table, a manual
// clock (so that the one-second lock pauses cost nothing and can be counted), and the boxes and
// status messages recorded instead of shown, with scripted answers.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "library/data/data_messages.h"
#include "platform/core/clock.h"
#include "platform/core/dates.h"
#include "platform/core/literal.h"
#include "platform/db/ntx_format.h"
#include "platform/threads/host_lock.h"
#include "platform/threads/sleep.h"
#include "platform/threads/thread.h"
#include "tests/platform/db/db_test_support.h"

namespace data_test {

struct BoxCall {
    host::Value owner;
    std::string text;
    std::string title;
    int style = 0;
    int icon = 0;
};

class DataTest : public host::db::test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        clock_ = host::clock::installManual(host::makeDate(2024, 3, 1), 8);
        host::HostLock::lock();
        previous_ =
            SetDataMessages({[this](const host::Value& owner, const std::string& text,
                                    const std::string& title, int style, int icon) {
                                 boxes.push_back({owner, text, title, style, icon});
                                 if (answers.empty())
                                     return style == data_box::kStyleYesNo ? data_box::kYes : data_box::kOk;
                                 int answer = answers.front();
                                 answers.pop_front();
                                 return answer;
                             },
                             [this](const host::Value& text, const host::Value&, const host::Value&,
                                    const host::Value& tone) {
                                 statuses.push_back(text.text());
                                 EXPECT_TRUE(tone.logical());
                             }});
    }
    void TearDown() override {
        SetDataMessages(previous_);
        host::HostLock::unlock();
        host::clock::install(nullptr);
        DbTest::TearDown();
    }

    // LIEF.DBF with the supplier fields and one record per name, open shared in area 1 (alias LIEF).
    void makeSuppliers(const std::vector<std::string>& names, const std::string& file = "LIEF") {
        ASSERT_TRUE(host::db::createTable(file, supplierFields()));
        host::db::select(1);
        ASSERT_TRUE(host::db::open(file, host::db::OpenOptions().setNewArea(false)));
        host::db::WorkArea& area = host::db::area();
        for (const std::string& name : names) {
            ASSERT_TRUE(area.appendBlank());
            ASSERT_TRUE(area.fieldPut("LIEFNAME", name));
        }
        area.commit();
        area.unlockAll();
        area.goTop();
    }

    // Opens the table again in another work area (another lock holder in this process) and selects
    // area 1 again; answers the other area's number.
    int secondArea(const std::string& file = "LIEF") {
        int before = host::db::selected();
        host::db::selectFree();
        EXPECT_TRUE(host::db::open(file, host::db::OpenOptions().setNewArea(false)));
        int number = host::db::selected();
        host::db::select(before);
        return number;
    }

    // Another station changes record 1 at once: `change` runs on it between its record lock and its
    // commit, after which the record is let go.
    void commitNow(int other, const std::function<bool(host::db::WorkArea&)>& change) {
        host::db::WorkArea& theirs = host::db::area(other);
        theirs.goTo(1);
        ASSERT_TRUE(theirs.lockRecord(1));
        ASSERT_TRUE(change(theirs));
        ASSERT_TRUE(theirs.commit());
        theirs.unlockRecord(1);
    }

    // Another station that holds record 1 locked, and a second and a half later writes `value` into
    // `field`, commits and lets the record go: a save started now waits for the lock meanwhile.
    std::shared_ptr<host::Thread> commitLater(int other, const std::string& field, const std::string& value) {
        host::db::WorkArea& theirs = host::db::area(other);
        theirs.goTo(1);
        EXPECT_TRUE(theirs.lockRecord(1));
        auto station = host::make<host::Thread>();
        station->start(host::Block([&theirs, field, value](const host::Args&) {
            host::Sleep(150);
            EXPECT_TRUE(theirs.fieldPut(field, host::Value(value)));
            EXPECT_TRUE(theirs.commit());
            theirs.unlockRecord(1);
            return host::Value();
        }));
        return station;
    }

    std::string name(int area = 0) { return host::db::area(area).fieldGet("LIEFNAME").text(); }

    // Whole seconds the code under test paused since the last call.
    int pausedSeconds() {
        auto now = clock_->elapsed();
        int seconds = int(std::chrono::duration_cast<std::chrono::seconds>(now - mark_).count());
        mark_ = now;
        return seconds;
    }

    std::shared_ptr<host::ManualClock> clock_;
    std::chrono::microseconds mark_{0};
    std::vector<BoxCall> boxes;
    std::deque<int> answers;
    std::vector<std::string> statuses;

private:
    DataMessages previous_;
};

// Another process that takes a lock (`take`, run in it, answers whether it holds the lock) and keeps
// it until release() or the end of the object: a station whose locks this process cannot take.
class LockHolder {
public:
    explicit LockHolder(const std::function<bool()>& take) {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            // An engine error must not leave the child running the parent's tests.
            char c = '0';
            try {
                c = take() ? '1' : '0';
            } catch (...) {
            }
            (void)::write(ready_[1], &c, 1);
            (void)::read(release_[0], &c, 1);
            ::_exit(0);
        }
        // Waited for in poll: this process may hold the table's lease, whose break the child's
        // open waits for (host::db::test::waitUntilReadable).
        char c = 0;
        if (child_ > 0)
            host::db::test::waitUntilReadable(ready_[0]);
        holding_ = child_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == '1';
    }
    ~LockHolder() {
        release();
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return holding_; }
    // Lets the lock go and waits for the process to end.
    void release() {
        if (child_ <= 0)
            return;
        (void)::write(release_[1], "x", 1);
        host::db::test::waitForChild(child_);
        child_ = 0;
        holding_ = false;
    }

private:
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t child_ = 0;
    bool holding_ = false;
};

// For LockHolder: a station that opens the table `file` of the data directory and locks its record
// recno.
inline std::function<bool()> recordLock(const std::string& file, uint32_t recno) {
    return [file, recno] {
        host::db::closeAll();
        host::db::select(1);
        return host::db::open(file, host::db::OpenOptions().setNewArea(false)) &&
               host::db::area().lockRecord(recno);
    };
}

// For LockHolder: one byte of a file locked as the engine locks (an open file description's lock);
// with the table's header byte, a station in the middle of a long unit, or one that a busy machine
// does not let run.
inline std::function<bool()> byteLock(const std::string& path, uint64_t offset) {
    return [path, offset] {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = off_t(offset);
        lock.l_len = 1;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    };
}

// A notification client that counts what reaches it.
class NotifyProbe : public host::db::NotificationClient {
public:
    void notify(int event, int code) override {
        EXPECT_EQ(event, host::db::kNotifyEvent);
        codes.push_back(code);
    }
    std::vector<int> codes;
};

// Another tool writes the index over in place, as a repair tool does: the version moved by one, the
// bytes it knows nothing of kept. The next move of an area that has it open is refused.
inline void rewriteIndexInPlace(const std::string& path) {
    namespace ntx = host::db::ntx;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char version[2];
    ASSERT_TRUE(file.seekg(ntx::kVersionAt).read(version, 2));
    ntx::put16(version, uint16_t(ntx::get16(version) + 1));
    ASSERT_TRUE(file.seekp(ntx::kVersionAt).write(version, 2));
}

// An error handler, while it lives, that notes each error's description and lets it fail.
class ErrorsNoted {
public:
    ErrorsNoted()
        : previous_(host::setErrorHandler([this](const host::Error& e) {
              errors.push_back(e.description);
              return false;
          })) {}
    ~ErrorsNoted() { host::setErrorHandler(previous_); }
    std::vector<std::string> errors;

private:
    host::ErrorHandler previous_;
};

}  // namespace data_test
