// The atomic output file: an older file at the target survives every failed write, nothing of
// a failed write stays behind, and a finished write replaces the target whole.
#include "platform/atomic_output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fw {
namespace {

namespace fs = std::filesystem;

// Folder gives each test a fresh directory from mkdtemp and deletes it with its contents
// afterwards; Names lets tests check that nothing but the expected entries was left.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "fw-atomic-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in the buffer in place, which is why a mutable string is
        // passed.
        path_ = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        fs::remove_all(path_, ignored);
    }
    fs::path File(const std::string& name) const { return path_ / name; }
    // Only direct entries are listed, so a leftover temporary folder shows as one name however
    // many files it holds.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    fs::path path_;
};

void WriteText(const fs::path& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteString(TStream& out, const std::string& text) {
    out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// Writes beyond `limit` bytes fail with EFBIG, as on a full disk, while the guard lives.
class FileSizeLimit {
public:
    // Under a lowered RLIMIT_FSIZE the kernel refuses writes past the limit; SIGXFSZ would
    // normally kill the process, so it is ignored and the write fails with EFBIG instead.
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard limit kept, so the destructor may raise it
        // back without privileges.
        struct rlimit small = old_;
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    struct rlimit old_ {};
    sighandler_t oldHandler_;
};

TEST(AtomicOutputFile, CommitReplacesTheTargetWhole) {
    Folder folder;
    const fs::path target = folder.File("out.gif");
    // The older file is longer than the new content, so an overwrite in place would leave trailing
    // bytes; reading exactly "new" shows a whole replacement.
    WriteText(target, "an older and longer file");
    ::chmod(target.c_str(), 0640);

    // The return value is the number of bytes written, 3 for "new".
    EXPECT_EQ(WriteFileAtomically(target, [](TStream& out) { WriteString(out, "new"); }), 3u);

    EXPECT_EQ(ReadText(target), "new");
    // The temporary is gone after the commit.
    EXPECT_EQ(folder.Names(), std::set<std::string>{"out.gif"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // Masking with 07777 also covers the setuid, setgid and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the older file's permissions are kept";
}

TEST(AtomicOutputFile, NewFileIsPrivateWhileWrittenAndOrdinaryWhenDone) {
    Folder folder;
    const fs::path target = folder.File("new.avi");
    // A known umask fixes the expected modes: the final file is 0666 & ~022 = 0644, while the
    // temporary must be 0600 whatever the umask; the old mask is restored after the scope.
    const mode_t mask = ::umask(022);
    {
        AtomicOutputFile out(target);
        struct stat st {};
        // lstat, not stat, so a symlink in place of the temporary would fail the regular-file
        // check.
        ASSERT_EQ(::lstat(out.TemporaryPath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The temporary sits beside the target, in the same directory, so the commit can rename it
        // into place.
        EXPECT_EQ(out.TemporaryPath().parent_path(), target.parent_path());
        // Until Commit the target does not exist at all.
        EXPECT_FALSE(fs::exists(target));
        WriteString(out.Stream(), "frames");
        out.Commit();
        EXPECT_TRUE(out.Committed());
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    ::umask(mask);
    EXPECT_EQ(ReadText(target), "frames");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"new.avi"});
}

// Every way a write can fail before its commit leaves the older file and nothing else.
TEST(AtomicOutputFile, FailedWritesKeepTheOlderFileAndLeaveNoTemporary) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
    };
    const Case cases[] = {
        {"exception from the writer",
         [](const fs::path& target) {
             WriteFileAtomically(target, [](TStream& out) {
                 WriteString(out, "half a fi");
                 throw std::runtime_error("encoder gave up");
             });
         }},
        {"disk full during the write",
         [](const fs::path& target) {
             // With a 16-byte limit the 4096-byte write fails with EFBIG while the guard is alive.
             FileSizeLimit limit(16);
             WriteFileAtomically(target,
                                 [](TStream& out) { WriteString(out, std::string(4096, 'x')); });
         }},
        {"destroyed without a commit",
         [](const fs::path& target) {
             AtomicOutputFile out(target);
             WriteString(out.Stream(), "abandoned");
             // The throw unwinds past `out` without a commit, so only its destructor is left to
             // clean up.
             throw std::runtime_error("caller failed");
         }},
        {"discarded",
         [](const fs::path& target) {
             AtomicOutputFile out(target);
             WriteString(out.Stream(), "discarded");
             out.Discard();
             // A commit after Discard must throw a system_error.
             EXPECT_THROW(out.Commit(), std::system_error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const fs::path target = folder.File("keep.gif");
        WriteText(target, "older");
        try {
            c.write(target);
        } catch (const std::exception&) {}
        EXPECT_EQ(ReadText(target), "older");
        EXPECT_EQ(folder.Names(), std::set<std::string>{"keep.gif"});
    }
}

TEST(AtomicOutputFile, WriteErrorNamesTheTargetAndTheReason) {
    Folder folder;
    const fs::path target = folder.File("big.gif");
    try {
        FileSizeLimit limit(16);
        WriteFileAtomically(target, [](TStream& out) { WriteString(out, std::string(4096, 'x')); });
        ADD_FAILURE() << "written";
    } catch (const std::system_error& e) {
        // The EFBIG of the refused write comes through as the error code.
        EXPECT_EQ(e.code().value(), EFBIG);
        // The message must name the target in double quotes.
        EXPECT_NE(std::string(e.what()).find("\"" + target.string() + "\""), std::string::npos)
            << e.what();
    }
}

TEST(AtomicOutputFile, UnwritableTargetsAreRefusedBeforeAnythingIsCreated) {
    Folder folder;
    fs::create_directory(folder.File("folder.gif"));
    // A directory at the target, a missing parent and a trailing slash on a directory must each
    // fail with the given errno.
    const std::pair<fs::path, int> cases[] = {
        {folder.File("folder.gif"), EISDIR},
        {folder.File("missing/out.gif"), ENOENT},
        {folder.File("folder.gif/"), EISDIR},
    };
    for (const auto& [target, code] : cases) {
        SCOPED_TRACE(target.string());
        try {
            AtomicOutputFile out(target);
            ADD_FAILURE() << "opened";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), code);
        }
        // After each refusal the folder holds no temporary, only the directory made above.
        EXPECT_EQ(folder.Names(), std::set<std::string>{"folder.gif"});
    }
}

TEST(AtomicOutputFile, LinkAtTheTargetIsReplacedNotFollowed) {
    Folder folder;
    const fs::path other = folder.File("other.gif");
    const fs::path target = folder.File("link.gif");
    WriteText(other, "someone else's");
    fs::create_symlink(other, target);

    WriteFileAtomically(target, [](TStream& out) { WriteString(out, "ours"); });

    // The rename replaces the link itself, so the target becomes a regular file and the file the
    // link pointed to keeps its text.
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadText(target), "ours");
    EXPECT_EQ(ReadText(other), "someone else's");
}

TEST(AtomicOutputFile, StaleTemporariesOfDeadRunsAreRemoved) {
    Folder folder;
    const fs::path target = folder.File("clip.avi");
    // The child exits at once and is reaped, so its pid is that of a process that has ended.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // Temporary names follow ".<target name>.<pid>-<hex>.part"; "alive" uses the pid of this
    // process's parent, which is still running.
    const std::string dead = ".clip.avi." + std::to_string(child) + "-0123abcd.part";
    const std::string alive = ".clip.avi." + std::to_string(::getppid()) + "-0123abcd.part";
    // A folder of frames a killed run was filling goes with everything in it.
    const std::string deadFolder = ".clip.avi." + std::to_string(child) + "-4567cdef.part";
    // Names without a pid, names for another target, and the target itself must stay.
    const std::string unrelated[] = {".clip.avi.0123abcd.part",
                                     ".other.avi." + std::to_string(child) + "-0123abcd.part",
                                     "clip.avi"};
    WriteText(folder.File(dead), "left by a killed run");
    WriteText(folder.File(alive), "being written");
    fs::create_directory(folder.File(deadFolder));
    WriteText(folder.File(deadFolder) / "frame00000.png", "x");
    for (const std::string& name : unrelated) WriteText(folder.File(name), "x");

    // The removed paths are compared as a set, so their order does not matter.
    const std::vector<fs::path> removed = RemoveStaleTemporaries(target);

    EXPECT_EQ(std::set<fs::path>(removed.begin(), removed.end()),
              (std::set<fs::path>{folder.File(dead), folder.File(deadFolder)}));
    std::set<std::string> expected(std::begin(unrelated), std::end(unrelated));
    expected.insert(alive);
    EXPECT_EQ(folder.Names(), expected);
}

TEST(AtomicOutputFile, AFolderTargetIsPutInPlaceWhole) {
    Folder folder;
    const fs::path target = folder.File("frames");
    const mode_t mask = ::umask(022);
    {
        // The trailing slash of `target / ""` is accepted; Target() reports the path without it.
        AtomicOutputFile out(target / "", OutputShape::Folder);
        EXPECT_EQ(out.Target(), target);
        struct stat st {};
        ASSERT_EQ(::lstat(out.TemporaryPath().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The temporary folder is private at 0700; after the commit it becomes 0755 and each
        // member 0644 under umask 022.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        out.WriteMember("frame00000.png", "abc", 3);
        out.WriteMember("frame00001.png", "defg", 4);
        EXPECT_FALSE(fs::exists(target));
        // Commit returns the total of the members' sizes, 3 + 4 = 7.
        EXPECT_EQ(out.Commit(), 7u);
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u);
        ASSERT_EQ(::stat((target / "frame00001.png").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    ::umask(mask);
    EXPECT_EQ(ReadText(target / "frame00001.png"), "defg");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"frames"});
}

// A folder replaces only an empty folder; a file or a folder with files in it stays as it was.
TEST(AtomicOutputFile, AFolderTargetReplacesOnlyAnEmptyFolder) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        // `written` says whether the commit is expected to replace what `make` left at the target.
        bool written;
    };
    const Case cases[] = {
        {"empty folder", [](const fs::path& t) { fs::create_directory(t); }, true},
        {"folder with a file",
         [](const fs::path& t) {
             fs::create_directory(t);
             WriteText(t / "mine.txt", "older");
         },
         false},
        {"file", [](const fs::path& t) { WriteText(t, "older"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const fs::path target = folder.File("frames");
        c.make(target);
        try {
            AtomicOutputFile out(target, OutputShape::Folder);
            out.WriteMember("frame00000.png", "new", 3);
            out.Commit();
            EXPECT_TRUE(c.written);
        } catch (const std::system_error& e) {
            EXPECT_FALSE(c.written) << e.what();
            // A refused commit must name the target in double quotes.
            EXPECT_NE(std::string(e.what()).find("\"" + target.string() + "\""), std::string::npos)
                << e.what();
        }
        // Whether the commit succeeded or not, no temporary remains beside the target.
        EXPECT_EQ(folder.Names(), std::set<std::string>{"frames"});
        if (c.written)
            EXPECT_EQ(ReadText(target / "frame00000.png"), "new");
        else if (fs::is_directory(target))
            EXPECT_EQ(ReadText(target / "mine.txt"), "older");
        else
            EXPECT_EQ(ReadText(target), "older");
    }
}

// A process ended by a signal runs no destructors: its handler removes the temporaries, files
// and folders alike, and leaves what was committed.
TEST(AtomicOutputFile, OpenTemporariesAreRemovedWithoutTheirOwners) {
    Folder folder;
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves one committed file and then holds a file and a folder temporary open
        // when RemoveOpenTemporaries runs.
        WriteFileAtomically(folder.File("done.gif"), [](TStream& out) { WriteString(out, "x"); });
        AtomicOutputFile file(folder.File("out.gif"));
        WriteString(file.Stream(), "half");
        AtomicOutputFile frames(folder.File("frames"), OutputShape::Folder);
        frames.WriteMember("frame00000.png", "x", 1);
        // _exit right after the call skips destructors and atexit handlers, as a signal would, so
        // this call alone must remove both temporaries.
        RemoveOpenTemporaries();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED checks that the child ended normally, not by a signal or crash.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(folder.Names(), std::set<std::string>{"done.gif"});
}

}  // namespace
}  // namespace fw
