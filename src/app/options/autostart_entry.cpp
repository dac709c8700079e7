/*
 * Manages the per-user XDG autostart desktop entry that starts the program at log-on.
 * DesktopExecValue builds the Exec value in two layers: command-line quoting first, then the key
 * file's string escapes on top. EntryText places that value in the file, and Write creates the
 * folder and writes the file atomically. Exists and Remove check for the file and delete it.
 */
#include "app/options/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/main_window/program_title.h"
#include "platform/text_file.h"

namespace tessivar::app {

namespace {

constexpr const char* kEntryName = "quillmere.desktop";

// Characters that oblige an argument of Exec to be quoted.
bool IsReserved(QChar c) {
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

}  // namespace

// Example: "/x/50%" has no reserved character, so it stays unquoted and becomes /x/50%%; "/opt/My
// App/run" has a space and comes out in double quotes.
QString DesktopExecValue(const QString& executablePath) {
    // A single reserved character anywhere quotes the whole argument, so this first pass decides
    // before any character is written.
    bool quote = false;
    for (const QChar c : executablePath) {
        quote = quote || IsReserved(c);
    }
    // The argument as the command line reads it.
    QString argument;
    for (const QChar c : executablePath) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                      c == QLatin1Char('\\'))) {
            argument += QLatin1Char('\\');
        }
        argument += c;
        // A % is doubled whether quoted or not, since Exec reads % as the start of a field code.
        if (c == QLatin1Char('%')) {
            argument += QLatin1Char('%');
        }
    }
    if (quote) {
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    }
    // The value as the key file holds it: a string value's escapes come on top.
    QString value;
    // Tab, newline and carriage return are reserved and so already inside quotes; here they become
    // key-file escapes, and every backslash added above is doubled again.
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            value += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\t')) {
            value += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\n')) {
            value += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            value += QStringLiteral("\\r");
        } else {
            value += c;
        }
    }
    return value;
}

QString AutostartEntry::UserEntryFile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/") + QLatin1String(kEntryName));
}

bool AutostartEntry::Exists() const {
    return QFileInfo::exists(entryFile_);
}

QString AutostartEntry::EntryText() const {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=%1\n"
               "Exec=%2\n"
               "Terminal=false\n")
        .arg(QString::fromUtf8(kProgramTitle), DesktopExecValue(executablePath_));
}

bool AutostartEntry::Write() const {
    if (!QDir().mkpath(QFileInfo(entryFile_).absolutePath())) {
        return false;
    }
    // Success is WriteFileAtomically returning 0; the file name is encoded by QFile::encodeName
    // for the file system.
    return WriteFileAtomically(QFile::encodeName(entryFile_).toStdString(),
                               EntryText().toUtf8().toStdString()) == 0;
}

bool AutostartEntry::Remove() const {
    // The result of remove is not used: success is judged by whether the file is gone afterwards,
    // so an entry that was already absent also counts as removed.
    QFile::remove(entryFile_);
    return !Exists();
}

}  // namespace tessivar::app
