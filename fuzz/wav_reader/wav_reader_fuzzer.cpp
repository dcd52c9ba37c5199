// libFuzzer target: the WAV reader over arbitrary bytes, and the stream values and interleaving
// derived from whatever it accepts.
#include <cstdint>
#include <cstdlib>

#include "avi/avi_file_errors.h"
#include "avi/avi_save.h"
#include "avi/byte_source.h"
#include "avi/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fw;
    try {
        const WavInfo info = ReadWavInfo(MemoryByteSource({data, size}));
        // What the writer relies on when it copies the samples.
        if (info.BlockAlign == 0 || info.DataSize % info.BlockAlign != 0) std::abort();
        if (info.DataOffset > size || info.DataSize > size - info.DataOffset) std::abort();
        if (info.Format.size() < 16) std::abort();
        const AviStreamFormat format = AudioStreamFormat(info);
        if (format.Scale == 0 || format.Rate == 0 || format.SampleSize != info.BlockAlign)
            std::abort();
        std::uint64_t previous = 0;
        for (std::uint64_t ms : {0ull, 1ull, 40ull, 1000ull, 3600000ull, 0xFFFFFFFFull * 1000}) {
            const std::uint64_t blocks = AudioBlocksBefore(info, ms);
            if (blocks < previous || blocks > info.Blocks()) std::abort();
            previous = blocks;
        }
    } catch (const EAviError&) {}
    return 0;
}
