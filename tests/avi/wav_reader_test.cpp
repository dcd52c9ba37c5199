/*
 * Checks ReadWavInfo against WAV files built in memory. One table holds well-formed files and the
 * layout each must yield; another holds broken files and the AVI error code each must raise. A
 * third test checks the text AudioOpenErrorMessage gives for each code. Every file is handed over
 * through MemoryByteSource, so no file on disk is involved.
 */
#include "avi/wav_reader.h"

#include <gtest/gtest.h>

#include "avi/avi_file_errors.h"
#include "tests/avi/test_support.h"

namespace fw {
namespace {

using test::Bytes;
using test::Concat;
using test::Le16;
using test::Le32;
using test::Pattern;
using test::RiffWave;
using test::WaveFormat;

// The expected results for one well-formed file: DataOffset is where the data payload starts,
// DataSize the usable byte count, FormatSize the length of the format block as kept, and
// Scale/Rate the stream timing the reader should derive.
struct GoodCase {
    const char* Name;
    Bytes File;
    std::uint16_t Tag;
    std::uint16_t Channels;
    std::uint16_t BlockAlign;
    std::size_t FormatSize;
    std::uint64_t DataOffset;
    std::uint64_t DataSize;
    std::uint32_t Scale;
    std::uint32_t Rate;
};

// Overwrites four bytes at offset at with v in little-endian order. The file is taken by value so
// the caller's copy stays as it was; at + 4 must not exceed the file size.
Bytes PatchedLe32(Bytes file, std::size_t at, std::uint32_t v) {
    const Bytes b = Le32(v);
    std::copy(b.begin(), b.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

std::vector<GoodCase> GoodCases() {
    const Bytes pcm16 = WaveFormat(1, 2, 44100, 176400, 4, 16);
    // An IMA ADPCM block with cbSize 2, whose extra field holds 1017 samples per block.
    const Bytes ima = WaveFormat(0x11, 1, 22050, 11100, 512, 4, true, Le16(1017));
    std::vector<GoodCase> cases;
    // 44 = 12 (RIFF header) + 8 + 16 (fmt chunk) + 8 (data header). With a block align of 1, the
    // odd 1001 bytes are kept whole.
    cases.push_back(
        {"8-bit mono, odd data size",
         RiffWave({{"fmt ", WaveFormat(1, 1, 11025, 11025, 1, 8)}, {"data", Pattern(1001, 1)}}), 1,
         1, 1, 16, 44, 1001, 1, 11025});
    // The data offset is 12 + (8 + 26) LIST + (8 + 16) fmt + (8 + 7 + 1 pad) bext + 8 empty junk +
    // 8 data header = 102, so the reader has to skip unknown chunks and their padding.
    cases.push_back({"chunks before, between and after",
                     RiffWave({{"LIST", Pattern(26, 2)},
                               {"fmt ", pcm16},
                               {"bext", Pattern(7, 3)},
                               {"junk", {}},
                               {"data", Pattern(4000, 4)},
                               {"LIST", Pattern(30, 5)}}),
                     1, 2, 4, 16, 12 + 34 + 24 + 16 + 8 + 8, 4000, 1, 44100});
    // 12 + 8 + 40 = 60 bytes of headers and format come before the 8-byte data header, so data
    // starts at 68.
    cases.push_back(
        {"extensible 24-bit stereo",
         RiffWave({{"fmt ", test::ExtensiblePcmFormat(2, 48000, 24)}, {"data", Pattern(600, 6)}}),
         1, 2, 6, 40, 12 + 48 + 8, 600, 1, 48000});
    // The 20-byte block (18 + 2) puts data at 12 + 28 + 8 = 48. Scale is the 1017 samples per
    // block from the extra field over a rate of 22050, and a fact chunk that comes after the data
    // does not get in the way.
    cases.push_back({"IMA ADPCM with samples per block, fact after data",
                     RiffWave({{"fmt ", ima}, {"data", Pattern(1024, 7)}, {"fact", Le32(2034)}}),
                     0x11, 1, 512, 20, 12 + 28 + 8, 1024, 1017, 22050});
    // With no codec data, the expected timing is block align over average byte rate: scale 512,
    // rate 11155.
    cases.push_back(
        {"MS ADPCM without codec data: average byte rate",
         RiffWave({{"fmt ", WaveFormat(2, 1, 22050, 11155, 512, 4)}, {"data", Pattern(1024, 8)}}),
         2, 1, 512, 16, 44, 1024, 512, 11155});
    // The 19-byte block is stored padded to 20, so the data header sits at 40 and the payload at
    // 48, while the kept format stays 19 bytes.
    cases.push_back({"odd-sized format block is padded",
                     RiffWave({{"fmt ", WaveFormat(0x55, 1, 8000, 2000, 1, 0, true, Bytes{9})},
                               {"data", Pattern(50, 9)}}),
                     0x55, 1, 1, 19, 12 + 28 + 8, 50, 1, 2000});
    // 4003 bytes at a block align of 4 leave 1000 whole blocks, 4000 bytes; the 3 trailing bytes
    // are expected to be dropped.
    cases.push_back({"partial last block dropped",
                     RiffWave({{"fmt ", pcm16}, {"data", Pattern(4003, 10)}}), 1, 2, 4, 16, 44,
                     4000, 1, 44100});
    // Only the first data chunk's 8 bytes count; the later 400-byte chunk is ignored.
    cases.push_back(
        {"only the first data chunk",
         RiffWave({{"fmt ", pcm16}, {"data", Pattern(8, 11)}, {"data", Pattern(400, 12)}}), 1, 2, 4,
         16, 44, 8, 1, 44100});
    {
        Bytes truncated = RiffWave({{"fmt ", pcm16}, {"data", Pattern(1000, 13)}});
        // Offset 40 is the data chunk's size field (12 + 24 + 4). The expected DataSize is the
        // 1000 bytes actually present.
        truncated = PatchedLe32(truncated, 40, 565751688);  // claims far more than the file holds
        cases.push_back(
            {"data size beyond the file is clamped", truncated, 1, 2, 4, 16, 44, 1000, 1, 44100});
    }
    {
        Bytes streamed = RiffWave({{"fmt ", pcm16}, {"data", Pattern(802, 14)}});
        // Offset 4 is the RIFF size and offset 40 the data size, both set to 0. Data is expected
        // to run to the end of the file, and 802 bytes are rounded down to 800 by the block align
        // of 4.
        streamed = PatchedLe32(PatchedLe32(streamed, 4, 0), 40, 0);
        cases.push_back({"unset sizes of a streaming writer run to the end", streamed, 1, 2, 4, 16,
                         44, 800, 1, 44100});
        // The RIFF size is still 0 from the earlier patch; a data size of 0xFFFFFFFF must be read
        // the same way as 0.
        streamed = PatchedLe32(streamed, 40, 0xFFFFFFFF);
        cases.push_back({"data size -1 runs to the end", streamed, 1, 2, 4, 16, 44, 800, 1, 44100});
    }
    return cases;
}

TEST(WavReader, ReadsLayoutOfWellFormedFiles) {
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(c.Name);
        const WavInfo info = ReadWavInfo(MemoryByteSource(c.File));
        EXPECT_EQ(info.FormatTag, c.Tag);
        EXPECT_EQ(info.Channels, c.Channels);
        EXPECT_EQ(info.BlockAlign, c.BlockAlign);
        EXPECT_EQ(info.Format.size(), c.FormatSize);
        EXPECT_EQ(info.DataOffset, c.DataOffset);
        EXPECT_EQ(info.DataSize, c.DataSize);
        EXPECT_EQ(info.StreamScale, c.Scale);
        EXPECT_EQ(info.StreamRate, c.Rate);
        // The format block is kept byte for byte.
        ASSERT_GE(c.File.size(), 20 + info.Format.size());
        // The kept format block has to appear verbatim somewhere in the file; the assertion above
        // makes sure the file is long enough for this to mean something.
        EXPECT_TRUE(std::search(c.File.begin(), c.File.end(), info.Format.begin(),
                                info.Format.end()) != c.File.end());
    }
}

TEST(WavReader, RefusesBrokenFilesWithTheirErrorKind) {
    const Bytes pcm16 = WaveFormat(1, 2, 44100, 176400, 4, 16);
    const Bytes data = Pattern(64, 1);
    // A RIFF size of 0 followed by 70000 empty JUNK chunks (560000 bytes) with no fmt or data
    // chunk at all.
    Bytes manyChunks = Concat({Bytes{'R', 'I', 'F', 'F'}, Le32(0), Bytes{'W', 'A', 'V', 'E'}});
    for (int i = 0; i < 70000; ++i)
        manyChunks.insert(manyChunks.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
    // The fmt chunk still claims 16 bytes but only 10 are left, so the file ends partway through
    // the format block.
    Bytes fmtCutShort = RiffWave({{"fmt ", pcm16}});
    fmtCutShort.resize(fmtCutShort.size() - 6);

    struct BadCase {
        const char* Name;
        Bytes File;
        std::uint32_t Code;
    };
    // Every broken file here expects AVIERR_BADFORMAT except the format block cut short, which
    // expects AVIERR_FILEREAD. In the PCM case the block align of 2 does not match 2 channels × 2
    // bytes = 4, and the extensible case has cbSize 0 and so lacks its 22-byte extension.
    const std::vector<BadCase> cases = {
        {"empty file", {}, AVIERR_BADFORMAT},
        {"shorter than a RIFF header", Bytes{'R', 'I', 'F', 'F', 0, 0}, AVIERR_BADFORMAT},
        {"big-endian RIFX", Concat({Bytes{'R', 'I', 'F', 'X'}, Le32(4), Bytes{'W', 'A', 'V', 'E'}}),
         AVIERR_BADFORMAT},
        {"RF64", Concat({Bytes{'R', 'F', '6', '4'}, Le32(0xFFFFFFFF), Bytes{'W', 'A', 'V', 'E'}}),
         AVIERR_BADFORMAT},
        {"RIFF AVI", Concat({Bytes{'R', 'I', 'F', 'F'}, Le32(4), Bytes{'A', 'V', 'I', ' '}}),
         AVIERR_BADFORMAT},
        {"no format chunk", RiffWave({{"data", data}}), AVIERR_BADFORMAT},
        {"no data chunk", RiffWave({{"fmt ", pcm16}, {"LIST", data}}), AVIERR_BADFORMAT},
        {"format block of 14 bytes",
         RiffWave({{"fmt ", Bytes(pcm16.begin(), pcm16.end() - 2)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"format block longer than any legal one",
         RiffWave({{"fmt ", Pattern(70000, 2)}, {"data", data}}), AVIERR_BADFORMAT},
        {"file ends inside the format block", fmtCutShort, AVIERR_FILEREAD},
        {"no channels", RiffWave({{"fmt ", WaveFormat(1, 0, 44100, 0, 4, 16)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"sample rate 0", RiffWave({{"fmt ", WaveFormat(1, 2, 0, 0, 4, 16)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"block align 0",
         RiffWave({{"fmt ", WaveFormat(0x11, 1, 22050, 11100, 0, 4)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"PCM block align not channels x bytes",
         RiffWave({{"fmt ", WaveFormat(1, 2, 44100, 88200, 2, 16)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"PCM of 0 bits", RiffWave({{"fmt ", WaveFormat(1, 1, 8000, 8000, 1, 0)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"extensible without its extension",
         RiffWave({{"fmt ", WaveFormat(0xFFFE, 2, 44100, 176400, 4, 16, true)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"compressed format with no byte rate",
         RiffWave({{"fmt ", WaveFormat(0x55, 1, 44100, 0, 1, 0)}, {"data", data}}),
         AVIERR_BADFORMAT},
        {"only padding chunks", manyChunks, AVIERR_BADFORMAT},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Being accepted is a failure. An exception other than EAviError is not caught here, so it
        // propagates out of the test and fails it.
        try {
            ReadWavInfo(MemoryByteSource(c.File));
            ADD_FAILURE() << "accepted";
        } catch (const EAviError& e) {
            EXPECT_EQ(e.Code(), c.Code) << e.what();
        }
    }
}

TEST(WavReader, OpenErrorMessages) {
    // The last two rows show the generic message is the fallback for AVIERR_UNSUPPORTED and for an
    // unrelated code such as 1.
    const std::pair<std::uint32_t, const char*> table[] = {
        {AVIERR_BADFORMAT,
         "The file could not be read, indicating a corrupt file or an unrecognized format."},
        {AVIERR_MEMORY, "The file could not be opened because of insufficient memory."},
        {AVIERR_FILEREAD, "A disk error occurred while reading the audio file."},
        {AVIERR_FILEOPEN, "A disk error occurred while opening the audio file."},
        {REGDB_E_CLASSNOTREG, "According to the registry, the type of audio file specified in "
                              "AVIFileOpen does not have a handler to "
                              "process it."},
        {AVIERR_UNSUPPORTED, "Unknown error opening audio file"},
        {1, "Unknown error opening audio file"},
    };
    // On a mismatch, the code is printed in hex.
    for (const auto& [code, message] : table)
        EXPECT_EQ(AudioOpenErrorMessage(code), message) << std::hex << code;
}

}  // namespace
}  // namespace fw
