/*
 * Finds the local folder for each of the seven job types. Candidates lists the possible paths for
 * a folder kind in order of preference. StandardPresetFolder returns the first one that exists and
 * is not the home folder itself, cleaned and with a trailing separator, or an empty string when
 * none qualifies.
 */
#include "app/job_editor/job_type_presets.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "platform/path_rules.h"

namespace tessivar::app {

namespace {

// Order matters: StandardPresetFolder takes the first existing entry, so Firefox wins over Chrome,
// and Chrome over Chromium.
QStringList Candidates(PresetFolder folder) {
    const QString home = QDir::homePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Bookmarks and cookies live in the browser's profile folder.
    const QStringList browsers = {home + QStringLiteral("/.mozilla/firefox"),
                                  config + QStringLiteral("/google-chrome"),
                                  config + QStringLiteral("/chromium")};
    switch (folder) {
        case PresetFolder::Favorites:
        case PresetFolder::Cookies:
            return browsers;
        case PresetFolder::Documents:
            return {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)};
        case PresetFolder::Desktop:
            return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)};
        case PresetFolder::Fonts:
            // May list several font folders, and they are tried in the order Qt gives them.
            return QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
        case PresetFolder::Mail:
            return {home + QStringLiteral("/.thunderbird"),
                    data + QStringLiteral("/evolution/mail")};
        case PresetFolder::AddressBook:
            return {data + QStringLiteral("/evolution/addressbook"),
                    home + QStringLiteral("/.thunderbird")};
    }
    // Reached only for a value outside the enum; the empty list makes the lookup return an empty
    // string.
    return {};
}

}  // namespace

std::string StandardPresetFolder(PresetFolder folder) {
    for (const QString& candidate : Candidates(folder)) {
        // The home folder itself is what a missing XDG folder falls back to: not a match.
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir() &&
            QDir(candidate) != QDir::home()) {
            // cleanPath drops duplicate or trailing separators first, so the result ends in
            // exactly one separator.
            return AddBackslash(QDir::cleanPath(candidate).toStdString());
        }
    }
    return std::string();
}

}  // namespace tessivar::app
