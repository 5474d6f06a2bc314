#include "Zeltara/Model/TerminationSignals.hpp"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zeltara {
namespace {

// The pipe's write end while the handler is installed; -1 otherwise. Lock-free, so the handler
// may read it.
std::atomic<int> terminationPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int signal) {
    const int saved = errno;
    const int fd = terminationPipe.load();
    if (fd >= 0) {
        const auto number = static_cast<unsigned char>(signal);
        // A full pipe already holds a request to stop; one more adds nothing.
        (void)!::write(fd, &number, 1);
    }
    errno = saved;
}

// The pipe and the handlers before ours, from their installation until an object that took
// them over puts them back. Main thread only.
struct InstalledHandler {
    int pipe[2] = {-1, -1};
    struct sigaction previousTerm {};
    struct sigaction previousInt {};
    bool taken = false;  // an object handles them
};
std::optional<InstalledHandler> installedHandler;

void installTerminationHandler() {
    InstalledHandler now;
    if (::pipe2(now.pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw zelt::Error("Could not prepare for termination signals.");
    terminationPipe = now.pipe[1];
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls are restarted: the program goes on as before until the event
    // loop hears the request.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &now.previousTerm);
    ::sigaction(SIGINT, &action, &now.previousInt);
    installedHandler = now;
}

}  // namespace

void TerminationSignals::catchFromNow() {
    if (!installedHandler) installTerminationHandler();
    // A run started with the two blocked (a parent that blocks them across its fork) would
    // otherwise never hear them; one sent meanwhile arrives now. Called before any thread is
    // started, so every later thread inherits the mask.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (installedHandler && installedHandler->taken)
        throw zelt::Error("Termination signals are already being handled.");
    if (!installedHandler) installTerminationHandler();
    installedHandler->taken = true;
    // What arrived before is in the pipe already, and is heard once the event loop runs.
    notifier_ = new QSocketNotifier(installedHandler->pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

TerminationSignals::~TerminationSignals() {
    terminationPipe = -1;
    ::sigaction(SIGTERM, &installedHandler->previousTerm, nullptr);
    ::sigaction(SIGINT, &installedHandler->previousInt, nullptr);
    delete notifier_;
    ::close(installedHandler->pipe[0]);
    ::close(installedHandler->pipe[1]);
    installedHandler.reset();
}

std::string TerminationSignals::nameOf(int signal) {
    if (signal == SIGTERM) return "SIGTERM";
    if (signal == SIGINT) return "SIGINT";
    return "signal " + zelt::numbers::integer(signal);
}

void TerminationSignals::drain() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(installedHandler->pipe[0], numbers, sizeof numbers);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i) emit received(numbers[i]);
    }
}

}  // namespace zeltara
