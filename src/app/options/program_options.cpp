/*
 * Supplies the option defaults, the parsing of stored booleans, the menu captions and the
 * INI-backed settings store. Each SettingsStore method opens its own QSettings on the file, in
 * group Settings, so nothing stays open between calls. An empty file name makes each method a
 * no-op: reads yield defaults or false, and Store reports success.
 */
#include "app/options/program_options.h"

#include <QSettings>

namespace tessivar::app {

namespace {

constexpr const char* kOrganisation = "Morvane";
constexpr const char* kApplication = "Morvane";
constexpr const char* kGroup = "Settings";
constexpr const char* kLogCleanupOfferedKey = "AutoDeleteLogsOffered";

}  // namespace

OptionValues::OptionValues() {
    // Each row writes its own option's slot, so every option starts at its table default.
    for (const ProgramOptionDef& def : kProgramOptions) {
        values_[Index(def.Option)] = def.Default;
    }
}

std::optional<bool> ParseBooleanText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Other text is tried as a number: "1" and "-2.5" give true, "0" and "0.0" give false, and
    // "yes" gives nullopt.
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (isNumber) {
        return number != 0.0;
    }
    return std::nullopt;
}

QString OptionCaption(ProgramOption option, const OptionValues& values) {
    const QString caption =
        QString::fromUtf8(kProgramOptions[static_cast<std::size_t>(option)].Caption);
    // Only the AutoDeleteLogs caption holds %1, so only it receives the age.
    return option == ProgramOption::AutoDeleteLogs ? caption.arg(values.LogAgeDays) : caption;
}

QString SettingsStore::UserFile() {
    // A QSettings is built only to ask where the user-scope INI file for this organisation and
    // application lives; nothing is read or written.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                             QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    return settings.fileName();
}

OptionValues SettingsStore::Read() const {
    OptionValues values;
    if (iniFile_.isEmpty()) {
        return values;
    }
    QSettings settings(iniFile_, QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kGroup));
    for (const ProgramOptionDef& def : kProgramOptions) {
        const QVariant stored = settings.value(QString::fromLatin1(def.Key));
        // A missing key keeps the default, and so does a present value whose text ParseBooleanText
        // rejects.
        if (!stored.isValid()) {
            continue;
        }
        if (const std::optional<bool> value = ParseBooleanText(stored.toString())) {
            values[def.Option] = *value;
        }
    }
    // The age must be a whole number from 1 to 3650: "0", "90.5" or "5000" leave the default of
    // 90.
    bool isNumber = false;
    const int days =
        settings.value(QString::fromLatin1(kLogAgeDays.Key)).toString().trimmed().toInt(&isNumber);
    if (isNumber && days >= kLogAgeDays.Least && days <= kLogAgeDays.Most) {
        values.LogAgeDays = days;
    }
    return values;
}

bool SettingsStore::Store(const OptionValues& values) const {
    if (iniFile_.isEmpty()) {
        // With no file there is nothing to write, and that is reported as success.
        return true;
    }
    QSettings settings(iniFile_, QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kGroup));
    for (const ProgramOptionDef& def : kProgramOptions) {
        settings.setValue(QString::fromLatin1(def.Key),
                          values[def.Option] ? QStringLiteral("True") : QStringLiteral("False"));
    }
    settings.setValue(QString::fromLatin1(kLogAgeDays.Key), QString::number(values.LogAgeDays));
    settings.endGroup();
    // Syncing now makes status reflect this write before the function returns.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool SettingsStore::LogCleanupOffered() const {
    if (iniFile_.isEmpty()) {
        return false;
    }
    QSettings settings(iniFile_, QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kGroup));
    // A missing or unreadable value counts as not yet offered.
    return ParseBooleanText(settings.value(QString::fromLatin1(kLogCleanupOfferedKey)).toString())
        .value_or(false);
}

void SettingsStore::NoteLogCleanupOffered() const {
    if (iniFile_.isEmpty()) {
        return;
    }
    QSettings settings(iniFile_, QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(kGroup));
    // No explicit sync: QSettings writes the pending change when the object is destroyed at the
    // end of this call.
    settings.setValue(QString::fromLatin1(kLogCleanupOfferedKey), QStringLiteral("True"));
}

}  // namespace tessivar::app
