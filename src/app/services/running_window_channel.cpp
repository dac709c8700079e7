/*
 * Lets a second start of the program reach the window already running for the same application
 * folder over a local socket. Listen opens the server at a path derived from the folder. Ask
 * connects to that path, writes one request line and succeeds only when the answer is exactly the
 * shown line, all within one deadline. The server answers a show request after emitting
 * ShowRequested. It answers a versions request by decoding the hex path and emitting
 * VersionsRequested later from the event loop.
 */
#include "app/services/running_window_channel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace tessivar::app {
namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShownAnswer[] = "shown\n";
// Followed by the path in hexadecimal (a path may hold any byte but NUL, a line end too).
constexpr char kVersionsRequest[] = "versions ";

}  // namespace

RunningWindowChannel::RunningWindowChannel(const std::string& appFolder, QObject* parent)
    : QObject(parent), path_(SocketPath(appFolder)) {
    // Only the same user may connect to the socket.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &RunningWindowChannel::OnConnection);
}

// The first 24 hex characters are 12 bytes of the SHA-256 digest, giving the path
// runtime-folder/tessivar-<24 hex>.socket. The same folder bytes always give the same path, in
// both the server and the asker.
QString RunningWindowChannel::SocketPath(const std::string& appFolder) {
    // A socket's path is short (108 bytes): the folder is known by a digest of its bytes.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(appFolder), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder, the temporary folder is used.
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return folder + QStringLiteral("/tessivar-") + QString::fromLatin1(digest) +
           QStringLiteral(".socket");
}

bool RunningWindowChannel::Listen() {
    // This removes a socket file left at the path so that listen does not fail on it.
    QLocalServer::removeServer(path_);
    return server_.listen(path_);
}

bool RunningWindowChannel::AskToShow(const std::string& appFolder,
                                     std::chrono::milliseconds deadline) {
    return Ask(appFolder, kShowRequest, deadline);
}

bool RunningWindowChannel::AskToShowVersions(const std::string& appFolder, const std::string& path,
                                             std::chrono::milliseconds deadline) {
    // For example, the path "/a" is sent as "versions 2f61" followed by a line end.
    return Ask(appFolder, kVersionsRequest + QByteArray::fromStdString(path).toHex() + '\n',
               deadline);
}

bool RunningWindowChannel::Ask(const std::string& appFolder, const QByteArray& request,
                               std::chrono::milliseconds deadline) {
    // One timer covers the connect, the write and the reads, so the whole call stays within
    // deadline.
    const QDeadlineTimer timer(deadline);
    QLocalSocket socket;
    socket.connectToServer(SocketPath(appFolder));
    if (!socket.waitForConnected(static_cast<int>(timer.remainingTime()))) {
        return false;
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(static_cast<int>(timer.remainingTime()))) {
        return false;
    }
    QByteArray answer;
    // Reading goes on until a line end arrives or the deadline passes. A partial answer then fails
    // the comparison below.
    while (!answer.contains('\n') && !timer.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(timer.remainingTime()))) {
            break;
        }
        answer += socket.readAll();
    }
    // Extra bytes after the line, or any other answer, count as failure.
    return answer == kShownAnswer;
}

void RunningWindowChannel::OnConnection() {
    // Every pending connection is taken, since one signal may stand for several.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // The socket deletes itself once the client disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Until a whole line has arrived this returns, and readyRead fires again when more
            // bytes come.
            if (!socket->canReadLine()) {
                return;
            }
            const QByteArray request = socket->readLine();
            if (request == kShowRequest) {
                emit ShowRequested();
                socket->write(kShownAnswer);
                socket->flush();
            } else if (request.startsWith(kVersionsRequest) && request.endsWith('\n')) {
                const QByteArray hex =
                    request.mid(static_cast<qsizetype>(sizeof kVersionsRequest) - 1).chopped(1);
                socket->write(kShownAnswer);
                socket->flush();
                // Shown after this call has ended: showing them runs event loops of its own,
                // in which the socket may go.
                QMetaObject::invokeMethod(
                    this, [this, path = QByteArray::fromHex(hex)] { emit VersionsRequested(path); },
                    Qt::QueuedConnection);
            }
            // The socket is closed after any whole line, including an unknown one, so each
            // connection carries one request.
            socket->disconnectFromServer();
        });
    }
}

}  // namespace tessivar::app
