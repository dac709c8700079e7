// Start at log-on: the per-user XDG autostart entry quillmere.desktop. The entry's
// existence is the option's state; nothing else records it.
#pragma once

#include <QString>

namespace tessivar::app {

// The Exec value that starts exactly this executable: the path as it is when it holds no
// reserved character, else in double quotes with ", `, $ and \ escaped by a backslash;
// every % doubled; and the key file's own escapes (\\, \t, \n, \r) over the whole value.
QString DesktopExecValue(const QString& executablePath);

class AutostartEntry {
public:
    // $XDG_CONFIG_HOME/autostart/quillmere.desktop ($HOME/.config when it is not set).
    static QString UserEntryFile();

    AutostartEntry(QString executablePath, QString entryFile)
        : executablePath_(std::move(executablePath)), entryFile_(std::move(entryFile)) {}

    bool Exists() const;
    // Writes the entry through a temporary file renamed over the old one, making the
    // autostart folder first; false when that fails.
    bool Write() const;
    // False when an entry is still there afterwards.
    bool Remove() const;

    // The whole file as Write writes it.
    QString EntryText() const;

private:
    QString executablePath_;
    QString entryFile_;
};

}  // namespace tessivar::app
