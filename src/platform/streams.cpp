/*
 * Builds the shared stream helpers on the three virtual calls Read, Write and Seek, and implements
 * a memory stream and a file stream. ReadBuffer, WriteBuffer and CopyFrom turn short transfers
 * into EReadError or EWriteError. TMemoryStream keeps its bytes in a vector that grows as writes
 * pass the end. TFileStream wraps a POSIX descriptor, retries interrupted calls and raises on
 * failed opens, seeks and truncations.
 */
#include "platform/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/exceptions.h"

namespace fw {

// Seeks to the end to learn the size, then restores the position; TMemoryStream overrides this
// with its vector's size.
int64_t TStream::Size() {
    const int64_t position = Seek(0, SeekOrigin::Current);
    const int64_t size = Seek(0, SeekOrigin::End);
    Seek(position, SeekOrigin::Beginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A zero count succeeds without calling Read; a negative count or a short read raises.
    if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Count 0 rewinds the source and copies all of it, and the returned count is then the source's
    // size.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    if (count < 0) throw EReadError();
    // The buffer is at most 64 KiB and never larger than count; a short source raises after
    // earlier chunks are written.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(chunk.size()));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream ----

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t size = Size();
    // The position may lie past the end after a Seek; reading there returns 0.
    if (count <= 0 || position_ >= size) return 0;
    const int64_t n = std::min(count, size - position_);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // A write whose end would overflow int64_t transfers nothing, so WriteBuffer raises.
    if (position_ > std::numeric_limits<int64_t>::max() - count) return 0;
    const int64_t end = position_ + count;
    // Writing past the end grows the vector, and any gap between the old end and the position is
    // zero-filled.
    if (end > Size()) SetSize(end);
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    int64_t base = 0;
    switch (origin) {
    case SeekOrigin::Beginning:
        base = 0;
        break;
    case SeekOrigin::Current:
        base = position_;
        break;
    case SeekOrigin::End:
        base = Size();
        break;
    }
    // Positions past the end are allowed: with size 10, Seek(5, End) gives 15, while Seek(-11,
    // End) raises.
    if ((offset < 0 && base + offset < 0) ||
        (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) {
        throw EStreamError("Invalid stream position");
    }
    position_ = base + offset;
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<size_t>(size));
    if (position_ > size) position_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const int64_t size = source.Size();
    // Reads into a separate vector, so a failing read leaves the old contents in place.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    source.ReadBuffer(bytes.data(), size);
    data_ = std::move(bytes);
    position_ = 0;
}

void TMemoryStream::SaveToStream(TStream& dest) const {
    dest.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, FileMode::OpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    TFileStream file(fileName, FileMode::Create);
    SaveToStream(file);
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& fileName, FileMode mode) : fileName_(fileName) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case FileMode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case FileMode::OpenRead:
        flags |= O_RDONLY;
        break;
    case FileMode::OpenWrite:
        flags |= O_WRONLY;
        break;
    case FileMode::OpenReadWrite:
        flags |= O_RDWR;
        break;
    }
    // The mode 0666 matters only when O_CREAT makes a new file; O_CLOEXEC keeps the descriptor out
    // of programs started by exec.
    fd_ = ::open(fileName.c_str(), flags, 0666);
    if (fd_ >= 0) {
        struct stat st {};
        // Opening a directory read-only can succeed, so it is rejected here, with errno set to
        // EISDIR for the message.
        if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            errno = EISDIR;
        }
    }
    if (fd_ < 0) {
        const std::string reason = std::strerror(errno);
        if (mode == FileMode::Create) throw EFCreateError(fileName, reason);
        throw EFOpenError(fileName, reason);
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        // Each call is capped at 1 GiB; the loop retries EINTR and stops at end of file or any
        // other error, returning the bytes done so far.
        const ssize_t n =
            ::read(fd_, out + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t done = 0;
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n =
            ::write(fd_, in + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
    int whence = SEEK_SET;
    if (origin == SeekOrigin::Current) whence = SEEK_CUR;
    if (origin == SeekOrigin::End) whence = SEEK_END;
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence);
    // lseek refuses a negative resulting offset, which surfaces here as EStreamError; offsets past
    // the end are allowed.
    if (result < 0) throw EStreamError("Invalid stream position");
    return static_cast<int64_t>(result);
}

void TFileStream::SetSize(int64_t size) {
    // Extending the file fills the new part with zeros; the position is then pulled back inside
    // the file.
    if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        throw EStreamError("Cannot set the size of file \"" + fileName_ + "\"");
    }
    if (Position() > size) SetPosition(size);
}

}  // namespace fw
