#include "tests/support/NamedPipe.hpp"

#include <cerrno>
#include <chrono>
#include <future>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/Patience.hpp"

namespace zelt::test {

std::filesystem::path namedPipe(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::filesystem::filesystem_error("mkfifo", path, std::error_code(errno, std::generic_category()));
    return path;
}

void letReadersGo(const std::filesystem::path& path) {
    // Without a reader the open fails at once (ENXIO): nobody is waiting then.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

bool endsPromptly(const std::function<void()>& work, const std::vector<std::filesystem::path>& pipes) {
    std::future<void> done = std::async(std::launch::async, work);
    const bool prompt = done.wait_for(patience) == std::future_status::ready;
    // A reader may come to the next pipe only after the last one let it go.
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        for (const std::filesystem::path& pipe : pipes) letReadersGo(pipe);
    }
    done.get();
    return prompt;
}

}  // namespace zelt::test
