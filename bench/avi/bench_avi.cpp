// WriteAvi of 200 frames of 425 x 318 against two references measured in the same run:
//   - ffmpeg writing the same frames (read from a raw file in the page cache) as an 8-bit
//     palettised rawvideo AVI;
//   - a plain copy (read, write, fsync) of a file as large as our output.
// Each is run several times; the medians are compared. Prints ratios, not absolute claims.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avi/avi_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every timed run writes all 200 frames. W and H set the bitmaps and must match the size given to
// ffmpeg below, which is written out as 425x318, so changing them means changing that string as
// well.
constexpr int FrameCount = 200;
constexpr int W = 425;
constexpr int H = 318;
// With five runs, Median returns the third-fastest time, so a single slow or fast run on either
// side does not move the reported figure.
constexpr int Runs = 5;

// Takes the vector by value so that sorting leaves the caller's copy alone. With an odd count it
// returns the middle value, index 2 of five. With an even count it returns the upper of the two
// middle values. It needs at least one value.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Calls f Runs times back to back and times each call in seconds with the steady clock. Nothing
// resets between calls, so f must give the same work every time.
template <typename F>
double TimeMedian(F&& f) {
    std::vector<double> seconds;
    for (int i = 0; i < Runs; ++i) {
        const auto start = Clock::now();
        f();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return Median(seconds);
}

// Each pixel takes four bytes, with the fourth set to 0xFF. The pattern shifts with index, so
// consecutive frames differ. Channel values wrap through the cast: x = 300 at index 0 gives 44 in
// the first byte.
std::shared_ptr<fw::TBitmap> MakeFrame(int index) {
    auto bitmap = std::make_shared<fw::TBitmap>(W, H);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < W; ++x) {
            row[4 * x + 0] = static_cast<std::uint8_t>(x + index * 3);
            row[4 * x + 1] = static_cast<std::uint8_t>(y * 2 - index);
            row[4 * x + 2] = static_cast<std::uint8_t>((x ^ y) + index);
            row[4 * x + 3] = 0xFF;
        }
    }
    return bitmap;
}

// Copies in 1 MiB chunks and aborts on a short write. The fsync makes the timed copy include
// flushing to disk, which is what the printed copy line names.
void CopyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(1 << 20);
    for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
    ::fsync(out);
    ::close(in);
    ::close(out);
}

}  // namespace

int main() {
    // The process id in the folder name keeps runs that happen at the same time apart. The whole
    // folder is removed at the end.
    const fs::path dir = fs::temp_directory_path() / ("fw-bench-avi-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    fw::TAviWriter writer;
    writer.Width = W;
    writer.Height = H;
    writer.FrameTime = 100;
    writer.FileName = (dir / "ours.avi").string();
    // All frames are built before any timing, so making the frames never counts towards WriteAvi's
    // time.
    for (int i = 0; i < FrameCount; ++i) writer.Bitmaps().push_back(MakeFrame(i));

    // The same pixels as ffmpeg's raw input (BGRA, top-down).
    const std::string raw = (dir / "frames.bgra").string();
    {
        // The inner scope closes the stream, flushing every byte before ffmpeg reads the file.
        std::ofstream out(raw, std::ios::binary);
        for (const auto& b : writer.Bitmaps())
            for (int y = 0; y < H; ++y)
                out.write(reinterpret_cast<const char*>(b->ScanLine(y)), W * 4);
    }
    const std::string ffmpegOut = (dir / "ffmpeg.avi").string();
    const std::string ffmpeg =
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt bgra -s 425x318 -framerate 10 -i '" +
        raw + "' -c:v rawvideo -pix_fmt pal8 '" + ffmpegOut + "'";
    // command -v exits non-zero when ffmpeg is absent. That case prints a note instead of the
    // comparison.
    const bool haveFfmpeg = std::system("command -v ffmpeg >/dev/null") == 0;

    writer.WriteAvi();  // warm-up: page cache, palette lookup tables
    const double ours = TimeMedian([&] { writer.WriteAvi(); });
    // The size of the last timed output is used for both MB/s figures. The copy below reproduces
    // exactly that many bytes.
    const auto outBytes = static_cast<double>(fs::file_size(writer.FileName));
    const std::string copyTarget = (dir / "copy.avi").string();
    const double copy = TimeMedian([&] { CopyFile(writer.FileName, copyTarget); });

    std::printf(
        "WriteAvi, %d frames of %dx%d: median %.3f s, %.1f MB written (%.1f MB/s of output)\n",
        FrameCount, W, H, ours, outBytes / 1e6, outBytes / ours / 1e6);
    std::printf("plain copy of the same size with fsync: median %.3f s (%.1f MB/s)\n", copy,
                outBytes / copy / 1e6);
    // The second figure is the copy time divided by ours. For example, 0.5 means WriteAvi moves
    // output bytes at half the copy's rate.
    std::printf("ratio WriteAvi / copy time: %.2f  (output bytes per second: %.2f of the copy's)\n",
                ours / copy, copy / ours);
    if (haveFfmpeg) {
        // This untimed first ffmpeg run matches WriteAvi's warm-up, so the median leaves out the
        // first-start cost.
        if (std::system(ffmpeg.c_str()) != 0) std::abort();
        const double ff = TimeMedian([&] {
            if (std::system(ffmpeg.c_str()) != 0) std::abort();
        });
        std::printf("ffmpeg, same frames to a pal8 rawvideo AVI: median %.3f s, %.1f MB\n", ff,
                    static_cast<double>(fs::file_size(ffmpegOut)) / 1e6);
        std::printf("ratio WriteAvi / ffmpeg time: %.2f\n", ours / ff);
    } else {
        std::printf("ffmpeg not installed: no comparison\n");
    }
    fs::remove_all(dir);
    return 0;
}
