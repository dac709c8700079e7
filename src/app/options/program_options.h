// Folder options/: the program's options, the options menu and autostart.
//
// The persistent program options: one table of keys, menu captions and defaults,
// and the per-user settings store that keeps them between runs.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace tessivar::app {

// The options in the order of the options menu.
enum class ProgramOption : int { Sound = 0, Autostart = 1, StartHidden = 2, AutoDeleteLogs = 3 };

inline constexpr int kProgramOptionCount = 4;

struct ProgramOptionDef {
    ProgramOption Option;
    const char* Key;         // key in the settings group
    const char* Caption;     // menu caption; %1 stands for the age of old logs in days
    bool Default;            // used when the key is missing or unreadable
    const char* ActionName;  // objectName of the menu item
};

// A whole number the user chooses, kept beside the ticks.
struct NumberSettingDef {
    const char* Key;  // key in the settings group
    int Default;      // used when the key is missing, unreadable or out of range
    int Least;
    int Most;
};

// How old a run log is when AutoDeleteLogs removes it at start-up, in days.
inline constexpr NumberSettingDef kLogAgeDays = {"AutoDeleteLogDays", 90, 1, 3650};

inline constexpr std::array<ProgramOptionDef, kProgramOptionCount> kProgramOptions = {{
    {ProgramOption::Sound, "Sound", "備份完成後播放背景音樂", true, "mnuSound"},
    {ProgramOption::Autostart, "Quillmere", "Windows 啟動後自動執行", false, "mnuQuillmere"},
    {ProgramOption::StartHidden, "StartMin", "程式啟動後隱藏至工作列", false, "mnuStartMin"},
    // Off as the program has always kept every log; offered once when the logs grow large.
    {ProgramOption::AutoDeleteLogs, "AutoDeleteLogs", "自動刪除 %1 天前的備份紀錄", false,
     "mnuAutoDeleteLogs"},
}};

// Row i of the table is option i.
static_assert([] {
    for (std::size_t i = 0; i < kProgramOptions.size(); ++i) {
        if (static_cast<std::size_t>(kProgramOptions[i].Option) != i) {
            return false;
        }
    }
    return true;
}());

// One value per option, indexed by the option.
class OptionValues {
public:
    // Every option at its default.
    OptionValues();

    bool operator[](ProgramOption option) const { return values_[Index(option)]; }
    bool& operator[](ProgramOption option) { return values_[Index(option)]; }

    // The age in days of the logs that AutoDeleteLogs removes.
    int LogAgeDays = kLogAgeDays.Default;

private:
    static std::size_t Index(ProgramOption option) { return static_cast<std::size_t>(option); }
    std::array<bool, kProgramOptionCount> values_{};
};

// The option's menu caption, with the age of old logs the values hold.
QString OptionCaption(ProgramOption option, const OptionValues& values);

// A stored boolean text: "True" or "False" in any letter case, or a number (true unless
// it is 0). Anything else has no meaning: nullopt.
std::optional<bool> ParseBooleanText(const QString& text);

// The settings store: an INI file, group "Settings", values stored as "True" or "False".
class SettingsStore {
public:
    // The store of the user's session: organisation and application "Morvane".
    static QString UserFile();

    // An empty file name gives a store that keeps nothing: every read gives the defaults.
    explicit SettingsStore(QString iniFile) : iniFile_(std::move(iniFile)) {}

    // Each option from its key; the option's default when the key is missing or its text
    // has no boolean meaning.
    OptionValues Read() const;
    // Writes every option's key; false when the file could not be written.
    bool Store(const OptionValues& values) const;

    // Whether the program has once offered to delete old logs automatically: it asks once
    // only, whatever the answer. Noted at once, not at exit.
    bool LogCleanupOffered() const;
    void NoteLogCleanupOffered() const;

private:
    QString iniFile_;
};

}  // namespace tessivar::app
