/*
 * Turns reads of one chosen length into EIO with a seccomp filter. An installed filter cannot be
 * taken off again, so the probe installs it in a forked child and learns the outcome from the exit
 * status.
 */
#include "tests/support/FailingReads.hpp"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zelt::test {

namespace {

#if defined(__x86_64__)
constexpr unsigned thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned thisArchitecture = 0;
#endif

}  // namespace

bool failReadsOfLength(std::size_t length) noexcept {
    if (thisArchitecture == 0) return false;
    // The length's low 32 bits (the filter reads one word of an argument; lengths here are small).
    const auto low = static_cast<unsigned>(length);
    // The last two numbers of a jump are the instructions skipped on a match and on a mismatch.
    // Another architecture skips 5, another call 3, another length 1, and each lands on the final
    // ALLOW. The architecture comes first because call numbers depend on it.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_read, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, low, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without privilege a filter needs "no new privileges" (a set-id program then runs as the user).
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool readFailuresAvailable() {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        char byte = 0;
        // The filter answers before standard input is touched; without it the read is not tried,
        // as it could block.
        const bool failed = failReadsOfLength(1) && ::read(STDIN_FILENO, &byte, 1) < 0 && errno == EIO;
        ::_exit(failed ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zelt::test
