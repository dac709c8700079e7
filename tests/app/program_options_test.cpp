/*
 * Tests the INI settings store, the autostart desktop entry and the options-menu rules built on
 * both. The fixture points XDG_CONFIG_HOME at a temporary folder, so the INI file and the
 * autostart folder both lie inside it. The rules read the store with ReadOptions, keep ticks in
 * memory and write them only through StoreOptions. The autostart tick is the exception: it writes
 * or removes the entry at once and follows whether that file exists. Restore-mode items are tested
 * as a separate single choice.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "app/options/autostart_entry.h"
#include "app/options/options_menu_rules.h"
#include "app/options/program_options.h"
#include "support/scoped_environment.h"

namespace tessivar::app {
namespace {

// Sound, Autostart, StartHidden, AutoDeleteLogs
using Values = std::array<bool, kProgramOptionCount>;

// Puts the four ticks in the order the Values comment gives, so a whole set compares in one
// EXPECT_EQ.
Values AsArray(const OptionValues& values) {
    return {values[ProgramOption::Sound], values[ProgramOption::Autostart],
            values[ProgramOption::StartHidden], values[ProgramOption::AutoDeleteLogs]};
}

// A temporary folder that is also the session's configuration folder.
class ProgramOptionsTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString IniFile() const { return Path(QStringLiteral("Morvane.ini")); }
    QString EntryFile() const { return Path(QStringLiteral("autostart/quillmere.desktop")); }

    // WriteOnly truncates, so each call replaces the file. A failed ASSERT returns only from this
    // helper.
    void WriteIni(const QByteArray& text) const {
        QFile file(IniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // "(missing)" tells an absent file apart from an empty one in comparisons.
    QByteArray ReadFile(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    OptionsMenuRules Rules() const {
        return OptionsMenuRules(SettingsStore(IniFile()),
                                AutostartEntry(kExecutable, AutostartEntry::UserEntryFile()));
    }

    // The space in this path forces the quoted Exec value checked below.
    const QString kExecutable = QStringLiteral("/opt/Tessivar 2006/quillmere");
    QTemporaryDir dir_;
    // Declared after dir_, so the folder exists before the variable is set to its path, and the
    // variable is restored before the folder goes.
    testing::ScopedEnvironment configHome_{"XDG_CONFIG_HOME", dir_.path().toStdString()};
};

// Sound defaults on and the others off. True and False are read in any case with spaces trimmed,
// and numbers are false only at 0, so -1 and 2 are true. Texts with no boolean meaning, keys
// outside [Settings] and missing keys keep their defaults.
TEST_F(ProgramOptionsTest, ReadsEachKeyOrItsDefault) {
    struct Case {
        const char* ini;  // nullptr: no file
        Values expected;
    };
    const Case cases[] = {
        {nullptr, {true, false, false, false}},
        {"[Settings]\nSound=False\nQuillmere=True\nStartMin=True\nAutoDeleteLogs=True\n",
         {false, true, true, true}},
        {"[Settings]\nSound=false\nQuillmere=TRUE\nStartMin= True \n", {false, true, true, false}},
        {"[Settings]\nSound=0\nQuillmere=-1\nStartMin=2\nAutoDeleteLogs=1\n",
         {false, true, true, true}},
        // Texts without a boolean meaning, and keys outside the group, give the defaults.
        {"[Settings]\nSound=yes\nQuillmere=\nStartMin=on\nAutoDeleteLogs=always\n",
         {true, false, false, false}},
        {"[General]\nSound=False\nStartMin=True\nAutoDeleteLogs=True\n",
         {true, false, false, false}},
        {"[Settings]\nStartMin=True\n", {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini != nullptr ? c.ini : "no file");
        QFile::remove(IniFile());
        if (c.ini != nullptr) {
            WriteIni(c.ini);
        }
        // A new store for each case, so nothing read earlier carries over.
        EXPECT_EQ(AsArray(SettingsStore(IniFile()).Read()), c.expected);
    }
}

// The expected text shows keys written in alphabetical order. The autostart tick goes under
// Quillmere and the start-hidden tick under StartMin, and AutoDeleteLogDays is always written: 90
// when untouched.
TEST_F(ProgramOptionsTest, StoresTheTicksAsTrueAndFalseTextsInTheSettingsGroup) {
    const Values stores[] = {{false, true, true, false}, {true, false, false, true}};
    for (const Values& stored : stores) {
        OptionValues values;
        values[ProgramOption::Sound] = stored[0];
        values[ProgramOption::Autostart] = stored[1];
        values[ProgramOption::StartHidden] = stored[2];
        values[ProgramOption::AutoDeleteLogs] = stored[3];
        const SettingsStore store(IniFile());
        ASSERT_TRUE(store.Store(values));

        const auto text = [](bool on) { return on ? "True" : "False"; };
        const QByteArray expected =
            QByteArray("[Settings]\nAutoDeleteLogDays=90\nAutoDeleteLogs=") + text(stored[3]) +
            "\nQuillmere=" + text(stored[1]) + "\nSound=" + text(stored[0]) +
            "\nStartMin=" + text(stored[2]) + "\n";
        // Comparing the whole file shows the second Store replaces the first rather than adding to
        // it.
        EXPECT_EQ(ReadFile(IniFile()), expected);
        EXPECT_EQ(AsArray(store.Read()), stored);
    }
    // The user's store is the program's own INI file.
    EXPECT_TRUE(SettingsStore::UserFile().endsWith(QStringLiteral("/Morvane/Morvane.ini")))
        << SettingsStore::UserFile().toStdString();
}

// A stored age outside 1 to 3650, or not a whole number, falls back to 90 rather than being
// clamped. "3651" gives 90, not 3650, and " 7 " is trimmed to 7.
TEST_F(ProgramOptionsTest, TheAgeOfOldLogsIsAWholeNumberOfDaysOrItsDefault) {
    const struct {
        const char* Stored;  // nullptr: no key
        int Days;
    } cases[] = {
        {nullptr, 90}, {"30", 30},   {"1", 1},    {"3650", 3650}, {" 7 ", 7},
        {"0", 90},     {"3651", 90}, {"-30", 90}, {"12.5", 90},   {"thirty", 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored != nullptr ? c.Stored : "no key");
        WriteIni(c.Stored != nullptr
                     ? QByteArray("[Settings]\nAutoDeleteLogDays=") + c.Stored + "\n"
                     : QByteArray("[Settings]\n"));
        EXPECT_EQ(SettingsStore(IniFile()).Read().LogAgeDays, c.Days);
    }
    OptionValues values;
    values.LogAgeDays = 365;
    ASSERT_TRUE(SettingsStore(IniFile()).Store(values));
    EXPECT_TRUE(ReadFile(IniFile()).contains("\nAutoDeleteLogDays=365\n"));
    EXPECT_EQ(SettingsStore(IniFile()).Read().LogAgeDays, 365);
}

// The path back from an Exec value as a desktop reads it: the key file's escapes, then the
// command line's quoting, then the doubled %.
std::string ExecutableFromExec(const QString& value) {
    const QByteArray file = "[Desktop Entry]\nExec=" + value.toUtf8() + "\n";
    GKeyFile* keys = g_key_file_new();
    std::string result = "(unreadable)";
    if (g_key_file_load_from_data(keys, file.constData(), static_cast<gsize>(file.size()),
                                  G_KEY_FILE_NONE, nullptr)) {
        // GLib hands back a value with a stray escape too, but reports it as an error.
        GError* error = nullptr;
        // GLib may still return a string after reporting an error, so the error is checked first.
        gchar* exec = g_key_file_get_string(keys, "Desktop Entry", "Exec", &error);
        if (error != nullptr) {
            result = std::string("(bad escape) ") + error->message;
            g_error_free(error);
        } else if (exec != nullptr) {
            // Undoes the doubled % before shell parsing, since desktop entries double it to keep
            // it from being read as a field code.
            const QString unpercented =
                QString::fromUtf8(exec).replace(QStringLiteral("%%"), QStringLiteral("%"));
            gint argc = 0;
            gchar** argv = nullptr;
            // The shell parser removes the quotes and backslash escapes. A path split at a space
            // would give more than one argument and fail the comparison.
            if (g_shell_parse_argv(unpercented.toUtf8().constData(), &argc, &argv, nullptr)) {
                result = argc == 1 ? argv[0] : "(several arguments)";
                g_strfreev(argv);
            }
        }
        // g_free accepts null, so it runs on every path once the file has loaded.
        g_free(exec);
    }
    g_key_file_free(keys);
    return result;
}

TEST_F(ProgramOptionsTest, ExecValueQuotesThePathAsDesktopEntriesRequire) {
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/tessivar/quillmere", "/opt/tessivar/quillmere"},
        {"/opt/備份/quillmere", "/opt/備份/quillmere"},
        {"/home/me/My Apps/quillmere", "\"/home/me/My Apps/quillmere\""},
        {"/opt/it's/quillmere", "\"/opt/it's/quillmere\""},
        {"/opt/say \"hi\"/quillmere", "\"/opt/say \\\\\"hi\\\\\"/quillmere\""},
        {"/opt/$HOME/quillmere", "\"/opt/\\\\$HOME/quillmere\""},
        {"/opt/a`id`/quillmere", "\"/opt/a\\\\`id\\\\`/quillmere\""},
        {"/opt/back\\slash/quillmere", "\"/opt/back\\\\\\\\slash/quillmere\""},
        {"/opt/100%/quillmere", "/opt/100%%/quillmere"},
        {"/opt/50% off/quillmere", "\"/opt/50%% off/quillmere\""},
        {"/opt/tab\there/quillmere", "\"/opt/tab\\there/quillmere\""},
        {"/opt/a;b&c|d/quillmere", "\"/opt/a;b&c|d/quillmere\""},
        {"/opt/~x/#1/(2)/quillmere", "\"/opt/~x/#1/(2)/quillmere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString value = DesktopExecValue(QString::fromUtf8(c.path));
        EXPECT_EQ(value.toStdString(), c.exec);
        // A desktop's own reader of entries finds the same executable again.
        EXPECT_EQ(ExecutableFromExec(value), c.path);
    }
}

// Turning autostart on writes the entry before any store, and turning it off deletes it. The INI
// file never appears.
TEST_F(ProgramOptionsTest, AutostartTickWritesAndRemovesTheEntryAtOnce) {
    // The entry lies in the autostart folder of the session's configuration folder.
    ASSERT_EQ(AutostartEntry::UserEntryFile(), EntryFile());
    OptionsMenuRules rules = Rules();
    rules.ReadOptions();
    EXPECT_FALSE(rules.Ticked(ProgramOption::Autostart));

    rules.Toggle(ProgramOption::Autostart);
    EXPECT_TRUE(rules.Ticked(ProgramOption::Autostart));
    EXPECT_EQ(ReadFile(EntryFile()),
              "[Desktop Entry]\nType=Application\nName=Tessivar 2006 精簡版 V1.0\n"
              "Exec=\"/opt/Tessivar 2006/quillmere\"\nTerminal=false\n");
    // Nothing but the entry: no temporary file is left behind, and the settings store is
    // written only at exit.
    EXPECT_EQ(QDir(Path(QStringLiteral("autostart"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("quillmere.desktop")});
    EXPECT_FALSE(QFile::exists(IniFile()));

    rules.Toggle(ProgramOption::Autostart);
    EXPECT_FALSE(rules.Ticked(ProgramOption::Autostart));
    EXPECT_FALSE(QFile::exists(EntryFile()));
    EXPECT_FALSE(QFile::exists(IniFile()));
}

// The autostart tick follows the entry file, whatever the store's key says.
TEST_F(ProgramOptionsTest, AutostartTickShowsWhetherTheEntryExists) {
    // The store says no, the entry is there: the entry decides.
    WriteIni("[Settings]\nQuillmere=False\n");
    ASSERT_TRUE(AutostartEntry(kExecutable, EntryFile()).Write());
    OptionsMenuRules rules = Rules();
    rules.ReadOptions();
    EXPECT_TRUE(rules.Ticked(ProgramOption::Autostart));

    // Removed by other means while the program runs.
    ASSERT_TRUE(QFile::remove(EntryFile()));
    rules.RefreshAutostart();
    EXPECT_FALSE(rules.Ticked(ProgramOption::Autostart));

    // An entry that cannot be written leaves the tick off.
    ASSERT_TRUE(QDir(dir_.path()).rmdir(QStringLiteral("autostart")));
    QFile blocker(Path(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rules.Toggle(ProgramOption::Autostart);
    EXPECT_FALSE(rules.Ticked(ProgramOption::Autostart));
    EXPECT_FALSE(QFile::exists(EntryFile()));
}

// Toggles change only the in-memory ticks; the INI file stays byte-for-byte the same until
// StoreOptions.
TEST_F(ProgramOptionsTest, TicksChangeInTheMenuAndReachTheStoreOnlyAtExit) {
    WriteIni("[Settings]\nSound=False\nStartMin=True\n");
    const QByteArray before = ReadFile(IniFile());
    OptionsMenuRules rules = Rules();
    rules.ReadOptions();
    // The fourth element, left out of the braces, is false.
    EXPECT_EQ(AsArray(SettingsStore(IniFile()).Read()), (Values{false, false, true}));

    rules.Toggle(ProgramOption::Sound);
    rules.Toggle(ProgramOption::StartHidden);
    rules.Toggle(ProgramOption::Autostart);
    EXPECT_TRUE(rules.Ticked(ProgramOption::Sound));
    EXPECT_FALSE(rules.Ticked(ProgramOption::StartHidden));
    EXPECT_TRUE(rules.Ticked(ProgramOption::Autostart));
    EXPECT_EQ(ReadFile(IniFile()), before);

    ASSERT_TRUE(rules.StoreOptions());
    EXPECT_EQ(AsArray(SettingsStore(IniFile()).Read()), (Values{true, true, false}));
}

// ChooseRestore returns whether the mode changed. Clicking the item already ticked returns false,
// and indexes 4 and -1 are rejected with the mode kept. Item i is ticked only when i equals the
// mode's enum value, so exactly one item is ticked after every click.
TEST_F(ProgramOptionsTest, RestoreItemsTickOneAndSetTheMode) {
    struct Click {
        int index;
        bool changes;
        RestoreMode mode;
    };
    const Click clicks[] = {
        {0, false, RestoreMode::Full},  // ticked from the start
        {2, true, RestoreMode::Time},    {2, false, RestoreMode::Time},
        {1, true, RestoreMode::Size},    {0, true, RestoreMode::Full},
        {3, true, RestoreMode::Missing}, {0, true, RestoreMode::Full},
        {4, false, RestoreMode::Full},   {-1, false, RestoreMode::Full},
    };
    OptionsMenuRules rules = Rules();
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.index);
        EXPECT_EQ(rules.ChooseRestore(click.index), click.changes);
        EXPECT_EQ(rules.CurrentRestoreMode(), click.mode);
        for (int item = 0; item < kRestoreItemCount; ++item) {
            EXPECT_EQ(rules.RestoreTicked(item), item == static_cast<int>(click.mode)) << item;
        }
    }
}

}  // namespace
}  // namespace tessivar::app
