// How a second start of the window program reaches the first: the running program listens
// on a local socket named after its application folder; a later start asks it to bring its
// window forward (also out of the tray), or to show the versions of a path, and ends. The socket
// lives in the user's runtime folder and only the user may connect.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <string>

namespace tessivar::app {

class RunningWindowChannel : public QObject {
    Q_OBJECT

public:
    explicit RunningWindowChannel(const std::string& appFolder, QObject* parent = nullptr);

    // Starts listening. Only the holder of the instance lock calls this, so a socket left by
    // a crashed run is stale and is replaced.
    bool Listen();

    // The socket of the program that runs on this application folder.
    static QString SocketPath(const std::string& appFolder);

    // Asks the program that runs on the folder to show its window; true once it answered
    // within the deadline. False when nobody listens (a command-line run holds the lock).
    static bool AskToShow(const std::string& appFolder, std::chrono::milliseconds deadline);
    // Asks it to show the versions of the path (absolute, file-system bytes), as AskToShow.
    static bool AskToShowVersions(const std::string& appFolder, const std::string& path,
                                  std::chrono::milliseconds deadline);

signals:
    void ShowRequested();
    void VersionsRequested(const QByteArray& path);

private:
    void OnConnection();
    static bool Ask(const std::string& appFolder, const QByteArray& request,
                    std::chrono::milliseconds deadline);

    QString path_;
    QLocalServer server_;
};

}  // namespace tessivar::app
