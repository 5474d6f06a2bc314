/*
 * Appends timestamped lines to a log file, opening and closing it for each line and moving a full
 * file aside first.
 */
#include "Zeltara/Model/LogFile.hpp"

#include <QDateTime>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

#include "ZeltCore/util/AtomicFile.hpp"

namespace zeltara {

LogFile::LogFile(std::filesystem::path file, std::uintmax_t limit) : file_(std::move(file)), limit_(limit) {}

void LogFile::append(std::string_view line) {
    std::error_code error;
    // For a missing file file_size returns the largest value, which passes the limit test, so the
    // error check is what prevents a pointless rename.
    if (std::filesystem::file_size(file_, error) >= limit_ && !error) {
        std::filesystem::path older = file_;
        older += ".1";
        std::filesystem::rename(file_, older, error);
    }
    try {
        zelt::createPrivateFolder(file_.parent_path());
    } catch (const std::exception&) {
        return;
    }
    // The mode applies only when the file is created, and O_NOFOLLOW makes the open fail if the
    // log's name is a symbolic link.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const std::string text =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + "  " +
        std::string(line) + "\n";
    // One write of the whole line: lines of two Zelt runs on one account do not interleave.
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

}  // namespace zeltara
