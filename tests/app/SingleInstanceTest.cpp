#include <gtest/gtest.h>

#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>

#include "Zeltara/Shell/SingleInstance.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WaitUntil.hpp"

namespace zeltara {
namespace {

namespace fs = std::filesystem;
using zelt::test::waitUntil;

// A runtime folder of the test's own, as the user's is: private to its owner.
struct RuntimeFolder {
    zelt::test::TempDir dir;
    QString path = QString::fromStdString((dir / "runtime").string());
    RuntimeFolder() {
        fs::create_directory(dir / "runtime");
        ::chmod((dir / "runtime").c_str(), 0700);
    }
};

// A later start in another thread, as another process would: it blocks while it hands over.
std::future<SingleInstance::Start> laterStart(const QString& path, const QStringList& files) {
    return std::async(std::launch::async, [path, files] { return SingleInstance(path).start(files); });
}

SingleInstance::Start settled(std::future<SingleInstance::Start>& start) {
    EXPECT_TRUE(waitUntil([&] { return start.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return start.get();
}

TEST(SingleInstance, ALaterStartHandsItsFilesToTheRunningOne) {
    RuntimeFolder runtime;
    const QString path = SingleInstance::socketPath(runtime.path, "/home/u/.config/Zelt", "");
    SingleInstance first(path);
    ASSERT_EQ(first.start({}), SingleInstance::Start::listening);
    std::vector<QStringList> handed;
    QObject::connect(&first, &SingleInstance::handed, [&](const QStringList& files) { handed.push_back(files); });

    auto second = laterStart(path, {QStringLiteral("/media/usb/Zelt Backup 2026-11-20.zeltbackup")});
    EXPECT_EQ(settled(second), SingleInstance::Start::handedOver);
    ASSERT_EQ(handed.size(), 1U);
    EXPECT_EQ(handed.front(), QStringList{QStringLiteral("/media/usb/Zelt Backup 2026-11-20.zeltbackup")});

    // A start without files only asks for the window.
    auto third = laterStart(path, {});
    EXPECT_EQ(settled(third), SingleInstance::Start::handedOver);
    ASSERT_EQ(handed.size(), 2U);
    EXPECT_TRUE(handed.back().isEmpty());
}

// Tests and pictures start many Zelts at once, each with settings (or a library) of its own:
// they must never hand over to each other, nor to the user's Zelt.
TEST(SingleInstance, RunsWithTheirOwnSettingsOrLibraryNeverMeet) {
    RuntimeFolder runtime;
    const QString user = SingleInstance::socketPath(runtime.path, "/home/u/.config/Zelt", "");
    const QString test = SingleInstance::socketPath(runtime.path, "/tmp/run1/config/Zelt", "");
    const QString oneRun = SingleInstance::socketPath(runtime.path, "/home/u/.config/Zelt", "/tmp/Other Medical");
    EXPECT_EQ(user, SingleInstance::socketPath(runtime.path, "/home/u/.config/Zelt/", ""));
    EXPECT_NE(user, test);
    EXPECT_NE(user, oneRun);
    EXPECT_TRUE(user.startsWith(runtime.path + QLatin1Char('/')));
    EXPECT_TRUE(SingleInstance::socketPath(QString(), "/home/u/.config/Zelt", "").isEmpty());

    SingleInstance running(user);
    ASSERT_EQ(running.start({}), SingleInstance::Start::listening);
    for (const QString& other : {test, oneRun}) {
        SingleInstance beside(other);
        EXPECT_EQ(beside.start({QStringLiteral("/x.zeltbackup")}), SingleInstance::Start::listening);
    }

    // The run's own settings folder and runtime folder decide, as the environment sets them.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path.toUtf8());
    qputenv("XDG_CONFIG_HOME", QByteArrayLiteral("/tmp/run1/config"));
    const QString first = SingleInstance::socketPathOfThisRun();
    qputenv("XDG_CONFIG_HOME", QByteArrayLiteral("/tmp/run2/config"));
    const QString second = SingleInstance::socketPathOfThisRun();
    savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
    savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
    EXPECT_EQ(first, test);
    EXPECT_NE(first, second);

    // Pictures, unattended exports and backups do their own work whatever runs: a hand-over
    // carries files only, so the running Zelt would drop the command and the start would end
    // with status 0 for work not done.
    EXPECT_TRUE(SingleInstance::takesPart(LaunchArguments(std::vector<std::string>{"Zeltara", "b.zeltbackup"})));
    for (const std::vector<std::string>& own : {std::vector<std::string>{"Zeltara", "-snapshot", "a.png"},
                                                std::vector<std::string>{"Zeltara", "-exportSummary", "s.pdf"},
                                                std::vector<std::string>{"Zeltara", "-backUpTo", "b.zeltbackup"}}) {
        EXPECT_FALSE(SingleInstance::takesPart(LaunchArguments(own))) << own[1];
    }
}

// A Zelt that crashed leaves its socket behind: the next start listens in its place.
TEST(SingleInstance, ASocketLeftByACrashIsReplaced) {
    RuntimeFolder runtime;
    const QString path = SingleInstance::socketPath(runtime.path, "/home/u/.config/Zelt", "");
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toUtf8();
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(left);  // bound, never listened on, never removed
    ASSERT_TRUE(fs::exists(name.toStdString()));

    SingleInstance next(path);
    EXPECT_EQ(next.start({}), SingleInstance::Start::listening);
    auto later = laterStart(path, {});
    EXPECT_EQ(settled(later), SingleInstance::Start::handedOver);
}

// Whatever else connects to the socket is not taken for a hand-over and is dropped.
TEST(SingleInstance, WhatIsNotAHandOverIsDropped) {
    RuntimeFolder runtime;
    const QString path = SingleInstance::socketPath(runtime.path, "/home/u/.config/Zelt", "");
    SingleInstance running(path);
    ASSERT_EQ(running.start({}), SingleInstance::Start::listening);
    int handed = 0;
    QObject::connect(&running, &SingleInstance::handed, [&] { ++handed; });
    for (const QByteArray& junk : {QByteArray("\xff\xff\xff\xff", 4), QByteArray("\0\0\0\x08garbage!", 12)}) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(junk);
        EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
    EXPECT_EQ(handed, 0);
}

}  // namespace
}  // namespace zeltara
