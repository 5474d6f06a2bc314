#include "Zeltara/Model/TerminationSignals.hpp"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "ZeltCore/util/Error.hpp"
#include "ZeltCore/util/Numbers.hpp"

namespace zeltara {
namespace {

// The pipe's write end while an object lives; -1 otherwise. Lock-free, so the handler may read it.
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

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (terminationPipe.load() >= 0) throw zelt::Error("Termination signals are already being handled.");
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw zelt::Error("Could not prepare for termination signals.");
    terminationPipe = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls are restarted: the program goes on as before until the event
    // loop hears the request.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm_);
    ::sigaction(SIGINT, &action, &previousInt_);
}

TerminationSignals::~TerminationSignals() {
    terminationPipe = -1;
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    ::sigaction(SIGINT, &previousInt_, nullptr);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

std::string TerminationSignals::nameOf(int signal) {
    if (signal == SIGTERM) return "SIGTERM";
    if (signal == SIGINT) return "SIGINT";
    return "signal " + zelt::numbers::integer(signal);
}

void TerminationSignals::drain() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t got = ::read(pipe_[0], numbers, sizeof numbers);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i) emit received(numbers[i]);
    }
}

}  // namespace zeltara
