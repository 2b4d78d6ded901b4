#pragma once
// Symbolic links a user's program may follow to the user's own files. Where others may write the
// folder a name lies in (a start folder the group shares), anyone there could lay a link at the name
// and have the user's program read or write any file the user may: the user's shell start-up or
// key files. So a link is followed only where nobody but the user could have laid it: the link is
// the user's own (or the superuser's) and so is its folder, which nobody else may write. And the way
// a link leads on is walked folder by folder: a folder on it whose entry another could have renamed
// or replaced (a folder of the user's group, a member's folder in it) could be swapped for a link
// into the user's private folders after the link was laid, so such a way is not taken. The folder
// the file itself lies in may be shared: the file is checked where it is opened. Safe to call from
// any thread.

#include <string>

namespace host::files {

// The folder a file lies in, open, and the file's name in it; every later step reaches the file
// through this folder, never through the path again, so that a folder swapped meanwhile leads
// nowhere else.
class OwnPlace {
public:
    OwnPlace() = default;
    ~OwnPlace();
    OwnPlace(const OwnPlace&) = delete;
    OwnPlace& operator=(const OwnPlace&) = delete;

    // A descriptor of the folder (open for path operations only), or -1.
    int folder() const { return folder_; }
    // The file's name in the folder: one path component, never empty, "." or "..".
    const std::string& name() const { return name_; }

private:
    friend bool followOwnLinks(const std::string& osPath, OwnPlace* place);
    void moveTo(int folder);

    int folder_ = -1;
    std::string name_;
};

// The place of the file osPath (system text) stands for: itself when it is no link, else the end of
// its chain of links, each followed only as the header says (a relative target counts from the
// link's folder). The folders of osPath itself are taken as the system finds them: they are the
// user's choice. False, with lastError set and nothing to use, for a link laid where another could
// have laid it or a chain that never ends (ELOOP), a folder on a link's way that another could have
// changed (ENOLINK), or a way that cannot be walked (the system's code: ENOENT, ENOTDIR, EACCES ...).
bool followOwnLinks(const std::string& osPath, OwnPlace* place);

}  // namespace host::files
