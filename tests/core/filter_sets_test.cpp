/*
 * Tests LoadFilterSets, which fills a FilterSetTable from the file kFilterSetFileName in a folder.
 * When the file is missing it writes the default bytes and loads them. Otherwise it parses CP950
 * lines of a set name and masks separated by a tab. The table always starts with a built-in first
 * set, even when nothing else can be loaded.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "jobs/filter_sets.h"
#include "platform/cp950.h"
#include "support/temp_folder.h"

namespace tessivar {
namespace {

using testing::TempFolder;

// Collects set names in table order so a whole table can be compared in one check.
std::vector<std::string> Names(const FilterSetTable& table) {
    std::vector<std::string> names;
    for (const FilterSet& set : table.Sets) {
        names.push_back(set.SetName);
    }
    return names;
}

TEST(FilterSets, FirstStartWritesTheDefaultFile) {
    TempFolder folder;
    FilterSetTable table;
    LoadFilterSets(table, folder.Path());

    const std::string bytes = folder.Read(kFilterSetFileName);
    EXPECT_EQ(bytes.size(), 683u);
    EXPECT_EQ(bytes, DefaultFilterSetBytes());
    // The default file's last line has no trailing CRLF.
    EXPECT_NE(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(Names(table), (std::vector<std::string>{
                                "所有檔案", "文書檔案", "執行檔案", "網頁檔案", "圖片檔案",
                                "壓縮檔案", "聲音檔案", "影片檔案", "光碟映像檔", "系統暫存檔"}));
    EXPECT_EQ(table.Sets[0].Masks, "*.*");
    EXPECT_EQ(table.Sets[3].Masks, "*.htm;*.html;*.shmtl;*.asp;*.aspx;*.php;*.jsp;*.css;*.url");
    EXPECT_EQ(table.Sets[9].Masks, "*.tmp;*.bak");
}

TEST(FilterSets, LinesAreTakenAsTheyStandAndMalformedOnesSkipped) {
    TempFolder folder;
    // The text is encoded to CP950 because the loader reads CP950 bytes. The dereference assumes
    // the encoding succeeded.
    folder.Write(kFilterSetFileName, *EncodeCp950("# comment\tx\r\n;also\tx\r\nno tab here\r\n\r\n"
                                                  "三欄\t*.a;*.b\tignored\r\n 空白 \t *.c \n"));
    FilterSetTable table;
    // A stale entry is placed first to show that loading replaces the table's contents.
    table.Sets.push_back({"stale", "stale"});
    LoadFilterSets(table, folder.Path());
    // Three sets remain: the built-in one and the two well-formed lines. Lines starting with "#"
    // or ";", lines without a tab and blank lines are skipped. A third tab field is dropped,
    // spaces are kept in names and masks, and a bare "\n" ends a line as well.
    ASSERT_EQ(table.Sets.size(), 3u);
    EXPECT_EQ(table.Sets[1].SetName, "三欄");
    EXPECT_EQ(table.Sets[1].Masks, "*.a;*.b");
    EXPECT_EQ(table.Sets[2].SetName, " 空白 ");
    EXPECT_EQ(table.Sets[2].Masks, " *.c ");
}

TEST(FilterSets, AFileOfCommentsIsKept) {
    TempFolder folder;
    folder.Write(kFilterSetFileName, "# nothing here\r\n");
    FilterSetTable table;
    LoadFilterSets(table, folder.Path());
    EXPECT_EQ(Names(table), std::vector<std::string>{"所有檔案"});
    // A file that yields no sets is left as it was and not replaced by the default.
    EXPECT_EQ(folder.Read(kFilterSetFileName), "# nothing here\r\n");
}

TEST(FilterSets, AnUnwritableFolderLeavesTheBuiltInSetOnly) {
    if (::geteuid() == 0) {
        // Root bypasses folder permissions, so the write would succeed and the test would prove
        // nothing.
        GTEST_SKIP() << "root writes into any folder";
    }
    TempFolder folder;
    // With 0500 the default file cannot be written. Write permission is restored before the checks
    // so TempFolder can remove the folder afterwards.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
    FilterSetTable table;
    LoadFilterSets(table, folder.Path());
    ::chmod(folder.Path().c_str(), 0700);
    EXPECT_EQ(Names(table), std::vector<std::string>{"所有檔案"});
}

}  // namespace
}  // namespace tessivar
