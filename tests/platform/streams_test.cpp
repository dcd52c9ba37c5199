/*
 * Tests memory and file streams: growth, seeking, short and exact reads, copying, and the
 * exception raised for each failure. The file test writes a temporary file, reopens it read-only
 * and then removes it. The last test writes to the full device and is skipped where that device
 * cannot be opened for writing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/platform/test_bitmaps.h"

namespace fw {
namespace {

TEST(TMemoryStream, GrowsSeeksAndReads) {
    TMemoryStream s;
    s.WriteBuffer("hello", 5);
    EXPECT_EQ(s.Size(), 5);
    // Writing past the end is expected to grow the stream to 9 bytes, with bytes 5 to 7 filled
    // with zeros.
    s.SetPosition(8);
    s.WriteBuffer("!", 1);  // a gap reads as zero bytes
    EXPECT_EQ(s.Size(), 9);
    EXPECT_EQ(s.Bytes()[6], 0);
    s.SetPosition(3);
    char buffer[10] = {};
    // Read returns the number of bytes actually there: from position 3 of 9, only 6 of the 10
    // asked for. ReadBuffer instead raises EReadError whenever it cannot fill the whole request,
    // both at the end and for 10 of 9 bytes.
    EXPECT_EQ(s.Read(buffer, 10), 6);
    EXPECT_THROW(s.ReadBuffer(buffer, 1), EReadError);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadBuffer(buffer, 10), EReadError);
    EXPECT_THROW(s.Seek(-1, SeekOrigin::Beginning), EStreamError);
    s.SetSize(2);
    EXPECT_EQ(s.Position(), 2);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);

    TMemoryStream source;
    source.WriteBuffer("abcdef", 6);
    TMemoryStream dest;
    // A count of 0 copies the whole source from its start, and the call returns the 6 bytes
    // copied.
    EXPECT_EQ(dest.CopyFrom(source, 0), 6);  // 0: the whole source from its start
    EXPECT_EQ(std::string(dest.Bytes().begin(), dest.Bytes().end()), "abcdef");
}

TEST(TFileStream, CreateReadAndErrors) {
    const std::string path = test::TempPath("stream.bin");
    {
        TFileStream file(path, FileMode::Create);
        file.WriteBuffer("12345", 5);
        EXPECT_EQ(file.Size(), 5);
    }
    {
        TFileStream file(path, FileMode::OpenRead);
        char buffer[8] = {};
        // The file holds 5 bytes, so asking for 6 raises; the position is then set explicitly, so
        // the next read does not depend on where the failed read left it.
        EXPECT_THROW(file.ReadBuffer(buffer, 6), EReadError);
        file.SetPosition(1);
        file.ReadBuffer(buffer, 4);
        EXPECT_EQ(std::string(buffer, 4), "2345");
        EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError) << "a read-only file takes no bytes";
    }
    std::filesystem::remove(path);
    // Opening a directory for reading is expected to raise EFOpenError; the temporary stream is
    // constructed only inside the assertion.
    EXPECT_THROW(TFileStream(std::filesystem::temp_directory_path().string(), FileMode::OpenRead),
                 EFOpenError);
}

TEST(TFileStream, AFullDeviceRaisesInsteadOfReportingSuccess) {
    // /dev/full opens for writing but fails every write for lack of space, so a 100000-byte write
    // must raise EWriteError rather than report success.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    TFileStream file("/dev/full", FileMode::OpenWrite);
    std::vector<uint8_t> data(100000, 1);
    EXPECT_THROW(file.WriteBuffer(data.data(), static_cast<int64_t>(data.size())), EWriteError);
}

}  // namespace
}  // namespace fw
