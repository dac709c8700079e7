/*
 * Checks that StandardPresetFolder returns, for each preset kind, the first of its candidate
 * folders that exists under a test home, with a trailing slash, or an empty string when none
 * exists. ScopedHome points HOME and the XDG variables into a temporary folder for the test's
 * lifetime and restores them afterwards, so the lookups see only folders the test creates. The
 * test first expects nothing for every kind. It then creates folders and checks the results, and
 * finally adds and removes folders to show which candidate wins.
 */
#include "app/job_editor/job_type_presets.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace tessivar::app {
namespace {

// Points HOME and the XDG folders into a folder of the test, and puts them back after.
class ScopedHome {
public:
    // Each variable that is already set is saved before being unset, so the destructor can tell
    // which ones to restore and which to unset. XDG_CONFIG_HOME and XDG_DATA_HOME stay unset, so
    // no value from the running environment reaches the lookups.
    explicit ScopedHome(const std::string& home) {
        for (const char* name : kNames) {
            if (qEnvironmentVariableIsSet(name)) {
                old_[name] = qgetenv(name);
            }
            qunsetenv(name);
        }
        qputenv("HOME", QByteArray::fromStdString(home));
        // XDG_DATA_DIRS points at home/system, which the fonts check later creates to reach the
        // system fallback.
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(home + "/system"));
    }
    // Puts back each saved value, and unsets each variable that was unset at construction.
    ~ScopedHome() {
        for (const char* name : kNames) {
            const auto found = old_.find(name);
            if (found != old_.end()) {
                qputenv(name, found->second);
            } else {
                qunsetenv(name);
            }
        }
    }
    // Copying is deleted so that only one destructor restores the environment.
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                             "XDG_DATA_DIRS"};
    // Holds the values present at construction, keyed by name; a missing key means the variable
    // was unset.
    std::map<std::string, QByteArray> old_;
};

TEST(JobTypePresetsTest, FindTheNearestFolderThatExistsOrNone) {
    testing::TempFolder home;
    ScopedHome scoped(home.Path());
    const std::string base = home.Path() + "/";

    // Nothing made yet: no job type gets a made-up folder.
    for (const PresetFolder folder : kJobTypeFolders) {
        // The cast to int prints which preset kind failed.
        EXPECT_EQ(StandardPresetFolder(folder), "") << static_cast<int>(folder);
    }

    for (const char* folder : {"Documents", "Desktop", ".thunderbird", ".config/chromium",
                               ".local/share/evolution/addressbook", ".local/share/fonts"}) {
        std::filesystem::create_directories(base + folder);
    }
    struct Case {
        PresetFolder folder;
        std::string path;
    };
    // Favorites and Cookies both resolve to the same browser folder, because only that browser
    // folder exists here.
    const Case cases[] = {
        {PresetFolder::Documents, base + "Documents/"},
        {PresetFolder::Desktop, base + "Desktop/"},
        {PresetFolder::Fonts, base + ".local/share/fonts/"},
        {PresetFolder::Mail, base + ".thunderbird/"},
        {PresetFolder::AddressBook, base + ".local/share/evolution/addressbook/"},
        {PresetFolder::Favorites, base + ".config/chromium/"},
        {PresetFolder::Cookies, base + ".config/chromium/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StandardPresetFolder(c.folder), c.path) << static_cast<int>(c.folder);
    }

    // The user's own fonts before the system's.
    std::filesystem::remove(base + ".local/share/fonts");
    // With the user fonts folder removed and no system fonts folder yet, the lookup has nothing
    // left to return.
    EXPECT_EQ(StandardPresetFolder(PresetFolder::Fonts), "");
    std::filesystem::create_directories(base + "system/fonts");
    EXPECT_EQ(StandardPresetFolder(PresetFolder::Fonts), base + "system/fonts/");

    // The browser most people use comes first.
    std::filesystem::create_directories(base + ".mozilla/firefox");
    // Both browser folders now exist, and this one wins, so it is checked before the other.
    EXPECT_EQ(StandardPresetFolder(PresetFolder::Favorites), base + ".mozilla/firefox/");
}

}  // namespace
}  // namespace tessivar::app
