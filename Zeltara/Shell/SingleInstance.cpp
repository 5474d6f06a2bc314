/*
 * Lets a later start pass its files to the instance already running, over a local socket. `start`
 * takes a lock file, tries to hand the files over, and listens itself only when nobody accepts the
 * connection. On the listening side, `accept` collects the bytes of each connection until
 * takeHandOver finds a whole message, then answers and emits `handed`. The sender counts the files
 * as delivered only once that answer has arrived.
 */
#include "Zeltara/Shell/SingleInstance.hpp"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <memory>
#include <optional>
#include <stdexcept>

#include "ZeltCore/store/LibraryPaths.hpp"

namespace zeltara {

namespace fs = std::filesystem;

namespace {

// takeHandOver accepts only an exact match of both numbers. A changed body layout needs a new
// version; an instance with another version then drops the connection, and the new start runs
// alone.
constexpr quint32 handOverMagic = 0x5A454C54;  // "ZELT"
constexpr quint32 handOverVersion = 1;
// A hand-over names a few files; anything longer is not one.
constexpr quint32 maximumHandOver = 64 * 1024;
constexpr int connectWait = 1000;  // ms
constexpr int answerWait = 5000;   // ms
const QByteArray takenAnswer = QByteArrayLiteral("taken\n");

// The message is a four-byte length followed by the body, and the length counts the body only. An
// empty list gives a body of 12 bytes (magic, version, list size) and a message of 16.
QByteArray handOverMessage(const QStringList& files) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << handOverMagic << handOverVersion << files;
    QByteArray message;
    QDataStream framed(&message, QIODevice::WriteOnly);
    framed << quint32(body.size());
    return message + body;
}

// The files of a complete message in `buffer`, which it then leaves; none while it is
// incomplete. Throws std::runtime_error for what is not a hand-over.
std::optional<QStringList> takeHandOver(QByteArray& buffer) {
    if (buffer.size() < 4) return std::nullopt;
    quint32 length = 0;
    QDataStream(buffer.left(4)) >> length;
    // Checked before waiting for the body, so an excessive length is refused after four bytes
    // instead of being collected.
    if (length > maximumHandOver) throw std::runtime_error("not a hand-over");
    // With a length of 12, a buffer of 10 bytes stays untouched and is tried again when more
    // arrive; at 16 the message is complete.
    if (buffer.size() < qsizetype(4 + length)) return std::nullopt;
    QDataStream in(buffer.mid(4, length));
    quint32 magic = 0;
    quint32 version = 0;
    QStringList files;
    in >> magic >> version >> files;
    if (in.status() != QDataStream::Ok || magic != handOverMagic || version != handOverVersion)
        throw std::runtime_error("not a hand-over");
    buffer.remove(0, 4 + length);
    return files;
}

}  // namespace

QString SingleInstance::socketPath(const QString& runtimeFolder, const fs::path& supportFolder,
                                   const std::string& environmentRoot) {
    if (runtimeFolder.isEmpty()) return {};
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArray::fromStdString(zelt::LibraryPaths::standardized(supportFolder).string()));
    // The zero byte marks where the folder ends, so "ab" with "c" and "a" with "bc" give different
    // digests.
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(QByteArray::fromStdString(environmentRoot));
    // Sixteen hex digits keep the name short, since the system limits the length of a socket path.
    const QString name = QStringLiteral("zelt-%1.socket").arg(QString::fromLatin1(digest.result().toHex().left(16)));
    return QDir(runtimeFolder).filePath(name);
}

QString SingleInstance::socketPathOfThisRun() {
    return socketPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                      zelt::LibraryPaths::supportDir(), zelt::LibraryPaths::environmentRoot());
}

bool SingleInstance::takesPart(const LaunchArguments& arguments) {
    return !arguments.contains("snapshot") && !arguments.contains("exportSummary") && !arguments.contains("backUpTo");
}

// Paths are made absolute here because the receiving instance may have another working folder:
// "scan.pdf" started in /tmp/in becomes /tmp/in/scan.pdf.
QStringList SingleInstance::handedFiles(const LaunchArguments& arguments) {
    QStringList files;
    for (const std::string& word : arguments.files())
        files << QDir::current().absoluteFilePath(QString::fromStdString(word));
    return files;
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent) : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::start(const QStringList& files) {
    if (path_.isEmpty()) return Start::alone;
    // Two starts at once must not both find no one and both listen: the look and the listen
    // happen under one lock.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(answerWait)) return Start::alone;
    switch (handOver(files)) {
        case Reply::taken: return Start::handedOver;
        // A Zelt that takes the connection but not the files is running yet stuck: it keeps
        // its socket, and this one runs beside it.
        case Reply::noAnswer: return Start::alone;
        case Reply::nobody: break;
    }
    // Only done once nobody has accepted a connection, as it would take the path away from a live
    // instance.
    QLocalServer::removeServer(path_);  // what a crashed Zelt left
    auto server = std::make_unique<QLocalServer>(this);
    // Has to be set before listen() to apply; it limits the socket to the same user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path_)) return Start::alone;
    // From here the parent object owns the server; on the failed path above the unique_ptr deletes
    // it.
    server_ = server.release();
    connect(server_, &QLocalServer::newConnection, this, [this] { accept(); });
    return Start::listening;
}

SingleInstance::Reply SingleInstance::handOver(const QStringList& files) const {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(connectWait)) return Reply::nobody;
    socket.write(handOverMessage(files));
    // The answer may come in pieces, so reading goes on until all six bytes are there, or a wait
    // brings nothing more.
    QByteArray answer;
    while (answer.size() < takenAnswer.size() && socket.waitForReadyRead(answerWait)) answer += socket.readAll();
    return answer.startsWith(takenAnswer) ? Reply::taken : Reply::noAnswer;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // One buffer per connection, kept alive by the handler below, so partial messages from
        // different senders do not mix.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            std::optional<QStringList> files;
            try {
                files = takeHandOver(*buffer);
            } catch (const std::runtime_error&) {
                // Closing without an answer makes the sender return `noAnswer`.
                socket->abort();
                return;
            }
            if (!files) return;
            // Answered before `handed` is emitted, so the sender does not wait while the files are
            // opened. A start without files is reported too, with an empty list.
            socket->write(takenAnswer);
            socket->flush();
            emit handed(*files);
        });
    }
}

}  // namespace zeltara
