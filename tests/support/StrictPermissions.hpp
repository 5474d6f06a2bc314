#pragma once

// A file or folder this user cannot read, also when the tests run as root. Mode 000 keeps any
// other user out, but root reads and lists whatever the mode says (its CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH). As root, a test therefore gives those two up where the reading is done:
// `StrictPermissions` for the calling thread (and the threads it starts meanwhile, which
// inherit its capabilities), `strictPermissionsCommand` for a program it starts. As any
// other user both change nothing. The owner of a 000 file is then kept out like anyone else.

#include <filesystem>
#include <string>
#include <vector>

namespace zelt::test {

class StrictPermissions final {
public:
    // Gives up reading past modes for the calling thread, until destroyed on the same thread.
    StrictPermissions();
    ~StrictPermissions();
    StrictPermissions(const StrictPermissions&) = delete;
    StrictPermissions& operator=(const StrictPermissions&) = delete;

private:
    bool dropped_ = false;
    unsigned savedEffective_ = 0;  // the thread's first 32 effective capabilities as they were
};

// Whether the calling thread, as it is now, is kept out of a file of mode 000 (tested on a
// file of its own in `folder`): false where a test cannot make anything unreadable.
bool modesKeepOut(const std::filesystem::path& folder);

// Words to put before a program's command line so that it runs without reading past modes:
// none when not root; empty with `available` false when root and no way is installed.
struct StrictCommand {
    bool available = true;
    std::vector<std::string> prefix;
};
StrictCommand strictPermissionsCommand();

// Sets `path` to `mode` and back to what it was at the end of the scope (a test's folder must
// be readable again to be removed).
class ModeForScope final {
public:
    ModeForScope(std::filesystem::path path, std::filesystem::perms mode);
    ~ModeForScope();
    ModeForScope(const ModeForScope&) = delete;
    ModeForScope& operator=(const ModeForScope&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::perms before_;
};

}  // namespace zelt::test
