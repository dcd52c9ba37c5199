#include "avi/work_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fw {

namespace {

[[noreturn]] void Fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

// Opens dir, creating it with mode 0700 if it is missing, and checks that it is a real
// directory that only this user can enter.
FileHandle OpenPrivateDirectory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) Fail(errno, dir);
    FileHandle fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen()) Fail(errno, dir);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) Fail(errno, dir);
    if (st.st_uid != ::geteuid()) Fail(EPERM, dir + " belongs to another user");
    if ((st.st_mode & 077) != 0) Fail(EPERM, dir + " is open to other users");
    return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string DefaultWorkFileName() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base != "/") base += '/';
    return base + "frameweld-" + std::to_string(::geteuid()) + "/~AWTemp.avi";
}

WorkFile::WorkFile(const std::string& path) {
    const std::filesystem::path p(path);
    name_ = p.filename().string();
    dir_ = OpenPrivateDirectory(p.parent_path().string());
    // The file found at the name must be the one locked: a writer that was deleting it between
    // our open and our lock leaves us an unlinked file, and then we open again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        FileHandle fd(
            ::openat(dir_.Get(), name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.IsOpen()) Fail(errno, path);
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) Fail(errno, path + " is in use");
        struct stat opened {
        }, named{};
        if (::fstat(fd.Get(), &opened) != 0) Fail(errno, path);
        if (::fstatat(dir_.Get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;
            Fail(errno, path);
        }
        if (!SameFile(opened, named)) continue;
        if (!S_ISREG(opened.st_mode)) Fail(EINVAL, path + " is not a regular file");
        if (::ftruncate(fd.Get(), 0) != 0) Fail(errno, path);
        file_ = std::move(fd);
        return;
    }
    Fail(EBUSY, path);
}

WorkFile::~WorkFile() {
    if (file_.IsOpen()) ::unlinkat(dir_.Get(), name_.c_str(), 0);
}

}  // namespace fw
