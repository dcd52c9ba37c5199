#pragma once
// The AVI writer's work file. Its name is fixed ("~AWTemp.avi"), so it lives in a directory that
// belongs to the user alone (mode 0700 under the temporary folder, refused if anyone else owns it
// or may enter it), it is opened without following links, and it is held under an exclusive lock
// while a write runs: a second writer, from this process or another, fails to get it instead of
// writing into the same file. A file left by a crashed run carries no lock and is reused.
#include <string>

#include "avi/file_handle.h"

namespace fw {

// "<temporary folder>/frameweld-<uid>/~AWTemp.avi"; the temporary folder is $TMPDIR or /tmp.
std::string DefaultWorkFileName();

class WorkFile {
public:
    // Creates (or takes over and empties) the file, locked. Throws std::system_error when the
    // directory is not private or the file cannot be created, opened or locked.
    explicit WorkFile(const std::string& path);
    // Deletes the file while still holding the lock, so that no other writer's file is removed.
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    int Fd() const { return file_.Get(); }

private:
    FileHandle dir_;
    FileHandle file_;
    std::string name_;
};

}  // namespace fw
