/*
 * A gate that opens once: nothing sets the flag back, so later waits return at once.
 */
#include "tests/support/JobGate.hpp"

#include "tests/support/WaitUntil.hpp"

namespace zelt::test {

JobGate::~JobGate() {
    // Must come before drainJobs, which would otherwise wait for jobs still held at this gate.
    open();
    drainJobs();
}

void JobGate::open() {
    open_ = true;
    open_.notify_all();
}

void JobGate::wait() const { open_.wait(false); }

}  // namespace zelt::test
