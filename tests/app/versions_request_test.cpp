// Which job's backups hold a path the file manager names.
#include "app/backups/versions_request.h"

#include <gtest/gtest.h>

namespace tessivar::app {
namespace {

// Only the source paths are set, so each job's index in the table is its place in the list.
JobTable Jobs(std::initializer_list<const char*> sources) {
    JobTable table;
    for (const char* source : sources) {
        JobRecord job;
        job.Source.Path = source;
        table.Jobs.push_back(job);
    }
    return table;
}

TEST(VersionsRequestTest, ThePathGoesToTheJobWithTheDeepestSourceHoldingIt) {
    const JobTable jobs = Jobs({"/home/ann/", "/home/ann/文件/", "/home/annex/"});
    struct Case {
        const char* Path;
        std::optional<std::size_t> Entry;
        const char* Item;
    };
    const Case cases[] = {
        {"/home/ann/文件/報告.txt", 1, "報告.txt"},
        {"/home/ann/相片/a.jpg", 0, "相片/a.jpg"},
        {"/home/ann/文件", 0, "文件"},  // the deeper job's source itself is no item of it
        {"/home/annex/x", 2, "x"},
        {"/home/anne/x", std::nullopt, ""},
        {"/elsewhere/x", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::optional<JobItem> found = JobHoldingPath(jobs, c.Path);
        ASSERT_EQ(found.has_value(), c.Entry.has_value());
        if (found) {
            EXPECT_EQ(found->Entry, *c.Entry);
            EXPECT_EQ(found->Item, c.Item);
        }
    }
}

TEST(VersionsRequestTest, ARelativePathIsTakenFromTheStartFolder) {
    // The start folder is joined with one separator whether or not it ends in one. An absolute
    // path is returned unchanged.
    EXPECT_EQ(AbsolutePath("report.txt", "/home/ann/文件"), "/home/ann/文件/report.txt");
    EXPECT_EQ(AbsolutePath("sub/a", "/home/ann/"), "/home/ann/sub/a");
    EXPECT_EQ(AbsolutePath("/abs/a", "/home/ann"), "/abs/a");
}

}  // namespace
}  // namespace tessivar::app
