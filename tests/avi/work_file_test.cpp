/*
 * Tests WorkFile and DefaultWorkFileName. The checks cover the path placed in a per-user directory
 * under TMPDIR, the directory and file permissions, removal when a WorkFile is destroyed, emptying
 * of a leftover file, refusal of a second holder, and refusal of each prepared unsafe place. Every
 * test creates a ScratchDir, so TMPDIR points at a fresh directory and tests cannot see each
 * other's files.
 */
#include "avi/work_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "tests/avi/test_support.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

TEST(WorkFile, LivesInAPrivateDirectoryUnderTheTemporaryFolder) {
    test::ScratchDir tmp;
    const std::string name = DefaultWorkFileName();
    // The expected path joins the TMPDIR set by ScratchDir, a directory named after the effective
    // user id, and a fixed file name.
    EXPECT_EQ(name, tmp.Path() + "/frameweld-" + std::to_string(::geteuid()) + "/~AWTemp.avi");
    {
        WorkFile file(name);
        struct stat st {};
        // Modes are checked while the WorkFile is alive: 0700 for the directory and 0600 for the
        // file.
        ASSERT_EQ(::stat(fs::path(name).parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Destroying the WorkFile removes its file.
    EXPECT_FALSE(test::FileExists(name));
}

TEST(WorkFile, LeftOverFileIsEmptiedThenDeleted) {
    test::ScratchDir tmp;
    const std::string name = DefaultWorkFileName();
    { WorkFile first(name); }  // creates the private directory
    test::WriteFile(name, test::Pattern(5000, 1));
    {
        WorkFile file(name);
        // Opening the name again truncates the 5000 planted bytes to zero.
        EXPECT_EQ(fs::file_size(name), 0u);
    }
    EXPECT_FALSE(test::FileExists(name));
}

TEST(WorkFile, SecondWriterIsRefusedWhileTheFirstHoldsIt) {
    test::ScratchDir tmp;
    const std::string name = DefaultWorkFileName();
    {
        WorkFile first(name);
        // A second WorkFile on the same name throws std::system_error while the first is still
        // alive.
        EXPECT_THROW(WorkFile second(name), std::system_error);
        EXPECT_TRUE(test::FileExists(name));  // the refused writer removed nothing
    }
    // Once the first WorkFile is destroyed, the same name can be taken again without an exception.
    WorkFile again(name);  // free once the first is done
}

TEST(WorkFile, RefusesUnsafePlaces) {
    struct Case {
        const char* Name;
        void (*Prepare)(const std::string& dir, const std::string& file);
    };
    const Case cases[] = {
        {"directory open to others",
         [](const std::string& dir, const std::string&) { ::mkdir(dir.c_str(), 0755); }},
        {"directory of another user",
         [](const std::string& dir, const std::string&) {
             ::mkdir(dir.c_str(), 0700);
             // Tries to hand the directory to another user id. Without the privilege to do so
             // chown fails, and the directory is made world-writable instead, so the case is
             // unsafe either way.
             if (::chown(dir.c_str(), 65534, 65534) != 0)
                 ::chmod(dir.c_str(), 0777);  // not root: make it unsafe anyway
         }},
        {"directory is a link",
         [](const std::string& dir, const std::string&) {
             ::mkdir((dir + "-real").c_str(), 0700);
             fs::create_directory_symlink(dir + "-real", dir);
         }},
        {"file is a link",
         [](const std::string& dir, const std::string& file) {
             ::mkdir(dir.c_str(), 0700);
             test::WriteFile(dir + "/victim", test::Bytes{1, 2, 3});
             // The work file's path becomes a symlink to a file holding three known bytes.
             fs::create_symlink(dir + "/victim", file);
         }},
        {"file is a directory",
         [](const std::string& dir, const std::string& file) {
             ::mkdir(dir.c_str(), 0700);
             ::mkdir(file.c_str(), 0700);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::ScratchDir tmp;
        const std::string name = DefaultWorkFileName();
        const std::string dir = fs::path(name).parent_path().string();
        // Prepare runs before the WorkFile is constructed, so the unsafe state is already in place
        // when it opens.
        c.Prepare(dir, name);
        EXPECT_THROW(WorkFile file(name), std::system_error);
        // Whether or not the linked-to file still exists, it must still hold its original three
        // bytes.
        if (test::FileExists(dir + "/victim")) {
            EXPECT_EQ(test::ReadFile(dir + "/victim"), (test::Bytes{1, 2, 3}));
        }
    }
}

}  // namespace
}  // namespace fw
