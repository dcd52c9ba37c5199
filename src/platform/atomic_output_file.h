#pragma once
// A file written under a temporary name beside its target and put in the target's place only
// when it is whole, so a failed or interrupted write never leaves a half-written file there and
// never harms an older file of that name.
//
// The temporary, ".NAME.<pid>-<random>.part" in the target's folder (so the rename stays on one
// file system), is created exclusively and privately (mode 0600, never through a link; a name
// already taken is never reused). Commit() flushes it to the disk, gives it the permissions of
// an ordinary new file (or those of the file it replaces), renames it over the target and syncs
// the folder. Until then every failure path removes it: a failed Commit(), an exception unwinding
// past the object, a destructor run without Commit(), or Discard().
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
// Errors are std::system_error carrying errno (ENOSPC, EFBIG, EACCES, EISDIR, ...), whose what()
// names the target: "Cannot write "/home/u/a.gif": No space left on device".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/streams.h"

namespace fw {

class AtomicOutputFile {
public:
    // Creates the temporary. A target that is a folder is refused with EISDIR before anything is
    // created; a missing or unwritable folder gives the errno of the failed creation.
    explicit AtomicOutputFile(std::filesystem::path target);
    ~AtomicOutputFile();  // removes the temporary unless committed
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }
    // The open temporary (write-only), for writers that take a descriptor; -1 once committed.
    int Fd() const { return fd_; }
    // A stream over the temporary: writes go straight to the file, and one that fails throws
    // the std::system_error described above instead of returning short.
    TStream& Stream();

    // Makes the temporary the target (see above) and returns its size in bytes. Throws on
    // failure, after removing the temporary.
    std::uint64_t Commit();
    // Removes the temporary now (it is no error to call it twice or after Commit()).
    void Discard() noexcept;
    bool Committed() const { return committed_; }

private:
    class FileStream;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool committed_ = false;
    std::unique_ptr<FileStream> stream_;
};

// Writes target through `write`, which gets a stream over the temporary, and commits it.
// Anything `write` throws is passed on after the temporary is removed. Returns the size written.
std::uint64_t WriteFileAtomically(const std::filesystem::path& target,
                                  const std::function<void(TStream&)>& write);

// Removes the temporaries of target that runs no longer alive left behind (killed during their
// write): files of this user named as above whose process is gone. Returns how many it removed.
int RemoveStaleTemporaries(const std::filesystem::path& target) noexcept;

}  // namespace fw
