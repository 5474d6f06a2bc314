#pragma once

// SIGTERM and SIGINT (a shutdown, `timeout` in a cron line, a stopped timer, Ctrl+C) turned
// into a signal of the main thread's event loop, for a run that must clean up before it ends:
// an unattended backup stops and removes what it staged. While an object lives, the two
// signals no longer end the process at once: their handler only writes the signal's number
// into a pipe (all a handler may safely do), and a notifier on the pipe's other end emits
// `received` on the main thread. The handlers the process had before come back at its end.
// A run that must not end unheard from its first moment installs the handler before it has an
// event loop (catchFromNow); what arrives meanwhile waits in the pipe, and the first object
// emits it once the event loop runs.
//
// Threads: one object at a time, made, used and destroyed on the main thread, as catchFromNow
// is called. The handler may run on any thread; it reads only the pipe's write end, an atomic
// set before the handlers are installed and cleared after they are put back.

#include <QObject>

#include <string>

class QSocketNotifier;

namespace zeltara {

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Throws zelt::Error when the pipe cannot be made, or while another object lives.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Installs the handler now, before there is an application object, unless it is installed
    // already, and unblocks the two signals for the process; the next object takes it over.
    // Called before the process starts a thread. Throws zelt::Error when the pipe cannot be made.
    static void catchFromNow();

    // "SIGTERM", "SIGINT"; the number for any other.
    static std::string nameOf(int signal);

signals:
    void received(int signal);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zeltara
