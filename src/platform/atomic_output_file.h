#pragma once
// A file (or a folder of files) written under a temporary name beside its target and put in the
// target's place only when it is whole, so a failed or interrupted write never leaves a
// half-written file there and never harms an older file of that name.
//
// The temporary, ".NAME.<pid>-<random>.part" in the target's folder (so the rename stays on one
// file system), is created exclusively and privately (mode 0600 or 0700, never through a link; a
// name already taken is never reused). Commit() flushes it to the disk, gives it the permissions
// of an ordinary new file or folder (or those of the one it replaces), renames it over the target
// and syncs the folder. Until then every failure path removes it: a failed Commit(), an exception
// unwinding past the object, a destructor run without Commit(), Discard(), or a signal handler
// that calls RemoveOpenTemporaries().
//
// Typical uses:
//   // Anything that writes a TStream (TGraphic::SaveToStream, ...):
//   WriteFileAtomically(target, [&](TStream& out) { image.SaveToStream(out); });
//
//   // A writer of its own on the descriptor:
//   AtomicOutputFile out(target);
//   WriteAll(out.Fd(), bytes);
//   out.Commit();
//
//   // A library that wants a path (an encoder opening the file itself): write to
//   // out.TemporaryPath(), then out.Commit().
//
//   // A folder of files (frames as pictures): made whole or not at all.
//   AtomicOutputFile out(target, OutputShape::Folder);
//   out.WriteMember("frame00000.png", bytes, size);
//   out.Commit();
//
// Errors are std::system_error carrying errno (ENOSPC, EFBIG, EACCES, EISDIR, ...), whose what()
// names the target: "Cannot write "/home/u/a.gif": No space left on device".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/streams.h"

namespace fw {

enum class OutputShape { File, Folder };

class AtomicOutputFile {
public:
    // Creates the temporary. A file target that is a folder is refused with EISDIR, a folder
    // target that is a file with ENOTDIR, before anything is created; a missing or unwritable
    // folder gives the errno of the failed creation. A folder target may be an empty folder,
    // which the result replaces.
    explicit AtomicOutputFile(std::filesystem::path target, OutputShape shape = OutputShape::File);
    ~AtomicOutputFile();  // removes the temporary unless committed
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }
    // The open temporary (write-only; for a folder, the folder), for writers that take a
    // descriptor; -1 once committed.
    int Fd() const { return fd_; }
    // A stream over the temporary file: writes go straight to the file, and one that fails throws
    // the std::system_error described above instead of returning short.
    TStream& Stream();
    // A folder target's file `name`, written whole (Commit flushes it to the disk). The error
    // names the file as it will be called in the target.
    void WriteMember(const std::string& name, const void* bytes, std::size_t size);

    // Makes the temporary the target (see above) and returns its size in bytes (a folder's: the
    // sum of its files). Throws on failure, after removing the temporary.
    std::uint64_t Commit();
    // Removes the temporary now (it is no error to call it twice or after Commit()).
    void Discard() noexcept;
    bool Committed() const { return committed_; }

private:
    class FileStream;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    OutputShape shape_;
    int fd_ = -1;
    int slot_ = -1;  // in the table RemoveOpenTemporaries reads
    bool committed_ = false;
    std::uint64_t memberBytes_ = 0;
    std::unique_ptr<FileStream> stream_;
};

// Writes target through `write`, which gets a stream over the temporary, and commits it.
// Anything `write` throws is passed on after the temporary is removed. Returns the size written.
std::uint64_t WriteFileAtomically(const std::filesystem::path& target,
                                  const std::function<void(TStream&)>& write);

// Removes the temporaries of target (files or folders) that runs no longer alive left behind
// (killed during their write): those of this user named as above whose process is gone. Returns
// the paths it removed.
std::vector<std::filesystem::path> RemoveStaleTemporaries(const std::filesystem::path& target);

// Removes every temporary of this process not yet committed or removed. Async-signal-safe: for a
// handler of SIGINT or SIGTERM that then ends the process, where no destructor will run.
void RemoveOpenTemporaries() noexcept;

}  // namespace fw
