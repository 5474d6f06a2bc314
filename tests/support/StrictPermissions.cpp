/*
 * Takes the two capabilities out of the calling thread's effective set, or out of a child
 * program's sets by way of setpriv, so that file modes count for root too. Reading the current
 * sets comes first everywhere, as it shows whether there is anything to give up.
 */
#include "tests/support/StrictPermissions.hpp"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>

#include <system_error>

namespace zelt::test {

namespace fs = std::filesystem;

namespace {

// Both capabilities have numbers below 32, so the mask concerns data[0] alone.
constexpr unsigned readPastModes = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capabilities (the raw calls act on one thread, as capabilities belong
// to threads), in two words of 32.
bool threadCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setThreadCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

StrictPermissions::StrictPermissions() {
    __user_cap_data_struct data[2]{};
    if (!threadCapabilities(data) || (data[0].effective & readPastModes) == 0) return;
    savedEffective_ = data[0].effective;
    // The permitted set keeps both capabilities, which is what lets the destructor raise them
    // again.
    data[0].effective &= ~readPastModes;
    dropped_ = setThreadCapabilities(data);
}

StrictPermissions::~StrictPermissions() {
    if (!dropped_) return;
    __user_cap_data_struct data[2]{};
    if (!threadCapabilities(data)) return;
    data[0].effective = savedEffective_;
    setThreadCapabilities(data);
}

bool modesKeepOut(const fs::path& folder) {
    const fs::path probe = folder / ".strict-permissions-probe";
    // The mode given at creation does not bind the creating open itself, so this succeeds even
    // with mode 0; only the second open below tests the mode.
    const int created = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0);
    if (created < 0) return false;
    ::close(created);
    const int opened = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    const bool keptOut = opened < 0;
    if (opened >= 0) ::close(opened);
    std::error_code ignored;
    fs::remove(probe, ignored);
    return keptOut;
}

StrictCommand strictPermissionsCommand() {
    __user_cap_data_struct data[2]{};
    // If the capabilities cannot be read, the search for setpriv goes on as for root.
    if (threadCapabilities(data) && (data[0].effective & readPastModes) == 0) return {};
    for (const char* setpriv : {"/usr/bin/setpriv", "/bin/setpriv"}) {
        if (::access(setpriv, X_OK) != 0) continue;
        // Neither set of the program keeps them: root's program gets its permitted set from
        // the bounding set and the inheritable one.
        return {true,
                {setpriv, "--inh-caps=-dac_override,-dac_read_search", "--bounding-set=-dac_override,-dac_read_search",
                 "--"}};
    }
    return {false, {}};
}

ModeForScope::ModeForScope(fs::path path, fs::perms mode) : path_(std::move(path)) {
    // Read before the change, or the destructor would restore the new mode.
    before_ = fs::status(path_).permissions();
    fs::permissions(path_, mode);
}

ModeForScope::~ModeForScope() {
    std::error_code ignored;
    // The overload with an error code does not throw when the path has gone meanwhile, which a
    // destructor must not do.
    fs::permissions(path_, before_, ignored);
}

}  // namespace zelt::test
