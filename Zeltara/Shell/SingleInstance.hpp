#pragma once

// One Zelt per user: the first start listens on a local socket in the user's runtime folder; a
// later start hands its files (a backup file the desktop opens with Zelt) to it and ends, so the
// running Zelt shows them. The socket is named after the settings folder and the folder a run
// was pointed at ("Zelt_ROOT"), so runs with settings of their own (tests, pictures, a second
// library for one run) never meet the user's Zelt nor each other.
//
// Threads: an object belongs to the thread that made it; `start` blocks that thread for at most
// a few seconds while it hands over. Nothing is shared between objects but the socket and its
// lock file, which stand between processes.

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

#include "Zeltara/Model/LaunchArguments.hpp"

class QLocalServer;

namespace zeltara {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // The socket's path in `runtimeFolder` for the Zelt on `supportFolder` with `environmentRoot`
    // (empty when the environment names none); empty without a runtime folder.
    static QString socketPath(const QString& runtimeFolder, const std::filesystem::path& supportFolder,
                              const std::string& environmentRoot);
    // The same for this process: the runtime folder, the settings folder and the environment
    // of this run.
    static QString socketPathOfThisRun();
    // Runs that take pictures, export or back up unattended neither hand over nor listen: they
    // must do their own work whatever else runs, and report its outcome by their exit status
    // (a hand-over carries files only).
    static bool takesPart(const LaunchArguments& arguments);
    // The files among the command line's words, absolute (the running Zelt has another
    // working folder).
    static QStringList handedFiles(const LaunchArguments& arguments);

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Start {
        handedOver,  // a running Zelt took the files: this start ends
        listening,   // this is the one; later starts hand over to it
        alone,       // no socket could be used: this start runs without one
    };
    // Hands `files` to the Zelt that listens, or else becomes the one that listens. A socket
    // left behind by a Zelt that crashed is replaced.
    Start start(const QStringList& files);

signals:
    // Files handed over by a later start (none: it only asked for the window).
    void handed(const QStringList& files);

private:
    enum class Reply { taken, nobody, noAnswer };
    Reply handOver(const QStringList& files) const;
    void accept();

    QString path_;
    QLocalServer* server_ = nullptr;
};

}  // namespace zeltara
