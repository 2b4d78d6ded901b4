#pragma once
// What every list does around its body, in print and as text, undone on every way out (a body
// that fails or throws included): the work area frozen (notifications suspended, order and record
// put back), the progress item running, the buttons that could start another output blocked.
//
// GUI thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vorovoz::output {

// Suspends the notifications of a work area and remembers its order and record; the destructor
// selects the order, goes to the record and resumes the notifications.
class AreaFreeze {
public:
    explicit AreaFreeze(int area = 0);  // 0: the selected area
    ~AreaFreeze();
    AreaFreeze(const AreaFreeze&) = delete;
    AreaFreeze& operator=(const AreaFreeze&) = delete;

private:
    int area_;
    int order_;
    unsigned long record_;
};

// Selects a work area again when it ends.
class AreaReselect {
public:
    explicit AreaReselect(int area = 0);  // 0: the selected area
    ~AreaReselect();
    AreaReselect(const AreaReselect&) = delete;
    AreaReselect& operator=(const AreaReselect&) = delete;
    int area() const { return area_; }

private:
    int area_;
};

// The main status bar's progress item, started with a message and stopped at the end; nothing
// happens without an application status bar. `prefix` begins each record's message.
class Progress {
public:
    Progress(const std::string& message, std::string prefix);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // The message before a record: prefix, the selected area's position in per cent, " %)".
    void record();
    const std::string& message() const { return message_; }

private:
    host::ObjectRef item_;
    std::string prefix_;
    std::string message_;
};

// Installs what is called with each record's progress message once the status bar shows it, on
// the GUI thread in the middle of the output (none: nothing); answers the one it replaces. The
// output holds the GUI thread, so this is the only place to watch what the user sees meanwhile.
std::function<void(const std::string&)> watchRecords(std::function<void(const std::string&)> watch);

// Disables push buttons; the destructor enables them again when asked to.
class BlockedButtons {
public:
    BlockedButtons(std::vector<host::ObjectRef> buttons, bool enableAfter);
    ~BlockedButtons();
    BlockedButtons(const BlockedButtons&) = delete;
    BlockedButtons& operator=(const BlockedButtons&) = delete;

private:
    std::vector<host::ObjectRef> buttons_;
    bool enableAfter_;
};

}  // namespace vorovoz::output
