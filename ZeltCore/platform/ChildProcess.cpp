/*
 * Runs a child process with posix_spawn and gathers its standard output through a pipe, under a
 * deadline, a byte limit and a stop token. run first polls and reads until the pipe ends, then
 * asks waitpid until the child has exited. Either loop can instead set killedFor, which leads to
 * the one kill at the bottom, aimed at the child's whole process group. findOnPath stands apart:
 * run hands its path to posix_spawn as it is, with no PATH search.
 */
#include "ZeltCore/platform/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

extern char** environ;

namespace zelt {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How often a waiting loop looks at Stop and the clock.
constexpr auto tick = std::chrono::milliseconds(20);

// A negative fd means nothing to close. run relies on this after closing the write end by hand: a
// second close could hit a descriptor another thread has just been given.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // A copy would destroy the same spawn objects twice.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Ends the child and everything it started (it leads its own process group), then reaps it.
void killAndReap(pid_t pid) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave the child as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ChildProcess::Result ChildProcess::run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       const Limits& limits, std::stop_token stop) {
    int pipeEnds[2];
    // Close-on-exec, so that children started by other threads meanwhile do not hold them.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    FileDescriptor readEnd{pipeEnds[0]};
    FileDescriptor writeEnd{pipeEnds[1]};

    SpawnSetup setup;
    // The actions run in the child in the order they are added. dup2 clears close-on-exec on
    // descriptor 1, so standard output survives the exec although the pipe ends themselves do not.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.fd, 1);
    // Standard error is never read: a pipe left unread would block a chatty child.
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else goes to the child: libraries (libzip, libvips) keep copies of descriptors of
    // the user's files that are not closed on exec.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The calling thread's blocked signals and an ignored SIGPIPE would both carry over the exec.
    // With an empty mask and the default action, a child that writes to a closed pipe is ended as
    // usual.
    posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    posix_spawnattr_setsigdefault(&setup.attributes, &pipeSignal);
    // Group 0 makes the child's own pid its group id, which is what lets killAndReap signal -pid.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program.string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so it is built only once words is complete; growing
    // words later could leave the pointers dangling.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the check below uses started and not errno.
    const int started = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    ::close(writeEnd.fd);
    // As long as the parent held a write end, read would never report the end of the output.
    writeEnd.fd = -1;
    if (started != 0) throw std::system_error(started, std::generic_category(), "Cannot start " + program.string());

    Result result;
    // One deadline covers both loops: time spent reading is not available again for the exit.
    const auto deadline = SteadyClock::now() + limits.time;
    std::optional<Outcome> killedFor;
    std::array<char, 64 * 1024> buffer;

    for (bool open = true; open && !killedFor;) {
        if (stop.stop_requested()) {
            killedFor = Outcome::cancelled;
            break;
        }
        // The cast drops fractions, so less than a whole millisecond left counts as time out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) {
            killedFor = Outcome::timedOut;
            break;
        }
        pollfd watch{readEnd.fd, POLLIN, 0};
        // Waits the shorter of the tick and the time left: 20 ms with 5000 ms left, 7 ms with 7 ms
        // left. A stop request is thus noticed within about a tick even if the child is silent.
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min(left, std::chrono::milliseconds(tick)).count()));
        if (ready <= 0) continue;  // timeout of this tick, or EINTR
        const ssize_t got = ::read(readEnd.fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            // Any other read error ends the collecting like an end of file; the child's exit is
            // still awaited below.
            open = false;
        } else if (got == 0) {
            open = false;
        } else if (static_cast<std::size_t>(got) > limits.outputBytes - result.output.size()) {
            // The output never exceeds the limit, so the subtraction cannot wrap. A chunk that
            // would pass it is dropped whole: with a limit of 100 and 90 bytes held, 20 more end
            // the run and 90 are kept.
            killedFor = Outcome::tooMuchOutput;
        } else {
            result.output.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }

    // The output is complete; the child may still be busy (or hang) before it exits.
    while (!killedFor) {
        int status = 0;
        // WNOHANG returns at once while the child runs, so that Stop and the deadline are still
        // checked.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) {
                result.outcome = Outcome::exited;
                result.exitStatus = WEXITSTATUS(status);
            } else {
                result.outcome = Outcome::signalled;
            }
            return result;
        }
        // There is no status to collect, as with ECHILD, so exitStatus stays -1 and the pid is not
        // signalled.
        if (done < 0 && errno != EINTR) {
            result.outcome = Outcome::signalled;
            return result;
        }
        if (stop.stop_requested()) {
            killedFor = Outcome::cancelled;
        } else if (SteadyClock::now() >= deadline) {
            killedFor = Outcome::timedOut;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Reached only with killedFor set, as the loop above otherwise returns. The child has not been
    // reaped yet, so its pid cannot have passed to another process.
    killAndReap(pid);
    result.outcome = *killedFor;
    return result;
}

std::filesystem::path ChildProcess::findOnPath(const std::string& name) {
    // A name with a slash is a path already and is not searched for.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // Empty entries are skipped and do not stand for the current folder: with "/a::/b", only
        // /a and /b are tried.
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            std::error_code error;
            // Folders can pass the X_OK test too, hence the check for a regular file. The
            // error_code form makes an unreadable entry count as no match instead of throwing.
            if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) return {};
        folders.remove_prefix(colon + 1);
    }
}

}  // namespace zelt
