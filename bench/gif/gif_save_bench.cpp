// Saving a recorded animation: 100 device-depth frames of 425 x 318, once "photo-like" (a moving
// gradient with shading and stripes, some 3000 colours per frame) and once "cartoon" (15 flat
// colours, moving shapes). Every time is a ratio against a reference measured in the same run:
//   (a) giflib writing the same frames after the same popularity reduction; and, to compare the
//       encoders alone, our save of frames already at 8 bits against giflib writing their indexes;
//   (b) FFmpeg's per-frame-palette pipeline (palettegen=stats_mode=single, paletteuse=new=1) on the
//       same raw frames;
//   (c) the second save of the same image (encoded data reused) against copying that many bytes.
// It also prints the file sizes, the PSNR of each GIF against the source frames (every GIF decoded
// by FFmpeg) and the peak heap of the first save.
//
// Usage: gif_save_bench [frames]   (default 100)

#include <gif_lib.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "codec/bitmap_conversion.h"
#include "gif/gif_image.h"
#include "platform/bitmap.h"
#include "platform/dib_headers.h"
#include "platform/streams.h"

// ---- heap accounting: every operator new and delete of the process ----

namespace {
// These are the bytes currently held through operator new and the highest total since the last
// reset. Both use malloc_usable_size, so allocator rounding is included.
std::atomic<size_t> gHeapNow{0};
std::atomic<size_t> gHeapPeak{0};

// Null becomes bad_alloc, as new requires. The compare-exchange loop retries when another thread
// changed the peak, since a failed compare_exchange_weak reloads peak, and it stops once now is no
// longer above it.
void* Counted(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    const size_t now = gHeapNow.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = gHeapPeak.load();
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {}
    return p;
}
// It subtracts the same usable size Counted added, so every block freed here must have come from
// these operators.
void Uncounted(void* p) {
    if (p == nullptr) return;
    gHeapNow.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

// A request of 0 is turned into 1 byte, so malloc is never asked for zero bytes.
void* operator new(size_t n) {
    return Counted(std::malloc(n == 0 ? 1 : n));
}
void* operator new[](size_t n) {
    return Counted(std::malloc(n == 0 ? 1 : n));
}
// aligned_alloc needs a size that is a multiple of the alignment, so n is rounded up: n=100 at
// a=64 gives 128.
void* operator new(size_t n, std::align_val_t a) {
    return Counted(std::aligned_alloc(static_cast<size_t>(a), (n + static_cast<size_t>(a) - 1) /
                                                                  static_cast<size_t>(a) *
                                                                  static_cast<size_t>(a)));
}
void* operator new[](size_t n, std::align_val_t a) {
    return operator new(n, a);
}
// Every delete form, sized or aligned, ends in Uncounted, which ignores the passed size and uses
// the block's usable size.
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    Uncounted(p);
}

namespace {

using namespace fw;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 425;
constexpr int kHeight = 318;
// 100 ms becomes 10 hundredths of a second in giflib's graphic control block.
constexpr uint16_t kDelayMs = 100;

// Times one run on the wall clock.
double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of several runs: on a shared machine the best run is the least disturbed one.
double Best(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
    return best;
}

// ---- frames ----

using Painter = std::function<void(int frame, int x, int y, uint8_t* bgrx)>;

// Writes a BGRX pixel: red is the moving gradient level (0..23) times the band shade (0.1..1.0),
// green steps with the band, and blue switches between 90 and 150 on 12-pixel diagonal stripes. At
// f=0, x=0, y=0 the shade is 0.55, giving red 33, green 40 and blue 90.
void PhotoPixel(int f, int x, int y, uint8_t* p) {
    // A horizontal gradient that moves (24 levels), shading in 64 bands that drift down, and
    // diagonal stripes: some 3000 colours.
    const int gradient = ((x + 4 * f) % kWidth) * 24 / kWidth;
    const int band = y * 64 / kHeight;
    const double shade = 0.55 + 0.45 * std::sin((band + f) / 6.0);
    const int stripe = ((x + y + 3 * f) / 12) % 2;
    p[2] = static_cast<uint8_t>((60 + gradient * 8) * shade);
    p[1] = static_cast<uint8_t>(40 + band * 2);
    p[0] = static_cast<uint8_t>(90 + 60 * stripe);
    p[3] = 0xFF;
}

// The tests run back to front, and each later one overwrites c, so the order of the checks is the
// stacking order.
void CartoonPixel(int f, int x, int y, uint8_t* p) {
    static const uint8_t kColors[15][3] = {
        {250, 240, 220}, {30, 30, 30},    {220, 40, 40},   {40, 160, 60},  {40, 80, 200},
        {250, 200, 40},  {150, 60, 170},  {40, 190, 200},  {240, 130, 30}, {120, 80, 40},
        {255, 255, 255}, {128, 128, 128}, {200, 160, 220}, {90, 140, 40},  {250, 170, 180}};
    int c = 0;            // sky
    if (y > 220) c = 13;  // ground
    const int sunX = 60 + 3 * f, sunY = 60;
    if ((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) < 900) c = 5;
    for (int k = 0; k < 4; ++k) {  // houses drifting left
        // The value is taken mod 480 and made non-negative before the shift, so left stays in
        // [-40, 440) and houses leaving on the left come back on the right. At k=0, f=10 it is
        // 460-40 = 420.
        const int left = ((k * 120 - 2 * f) % 480 + 480) % 480 - 40;
        if (x >= left && x < left + 70 && y > 150 && y <= 220) c = 2 + k;
        if (x >= left + 25 && x < left + 45 && y > 190 && y <= 220) c = 9;
    }
    // ballY bounces between 180 and 240. At f=0 it is 240-|0-60| = 180.
    const int ballX = 30 + 4 * f, ballY = 240 - std::abs((f * 9) % 120 - 60);
    if ((x - ballX) * (x - ballX) + (y - ballY) * (y - ballY) < 400) c = 6 + (f / 10) % 4;
    if (y > 290 && (x / 20 + f) % 5 == 0) c = 1;
    // A row of squares in every colour, sliding right.
    if (y >= 8 && y < 20) {
        // slot runs 0..299. The first 12 pixels of each 20 draw a square, and slot/20 gives 0..14,
        // so all 15 colours appear.
        const int slot = ((x - 2 * f) % 300 + 300) % 300;
        if (slot % 20 < 12) c = slot / 20;
    }
    // The 3-pixel border is tested last, so it covers everything beneath it.
    if (x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3) c = 1;
    p[2] = kColors[c][0];
    p[1] = kColors[c][1];
    p[0] = kColors[c][2];
    p[3] = 0xFF;
}

// Shared pointers let the same frames feed our save, the giflib path, the raw file for FFmpeg and
// the PSNR check.
std::vector<std::shared_ptr<TBitmap>> MakeFrames(int count,
                                                 void (*paint)(int, int, int, uint8_t*)) {
    std::vector<std::shared_ptr<TBitmap>> frames;
    for (int f = 0; f < count; ++f) {
        auto bitmap = std::make_shared<TBitmap>(kWidth, kHeight, PixelDepth::Device);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = bitmap->ScanLine(y);
            for (int x = 0; x < kWidth; ++x) paint(f, x, y, row + 4 * x);
        }
        frames.push_back(bitmap);
    }
    return frames;
}

size_t DistinctColors(const TBitmap& bitmap) {
    std::unordered_set<uint32_t> colors;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Only the three colour bytes are packed, so byte 3 never adds a colour.
            colors.insert(static_cast<uint32_t>(row[4 * x]) | (row[4 * x + 1] << 8) |
                          (row[4 * x + 2] << 16));
        }
    }
    return colors.size();
}

// ---- ours ----

std::vector<uint8_t> SaveOurs(const std::vector<std::shared_ptr<TBitmap>>& frames) {
    // Each frame's delay is set on ActiveFrame() right after it is appended. The result is a copy
    // of the stream's bytes.
    TGIFImage image;
    for (const auto& frame : frames) {
        image.AppendFrame(*frame);
        image.FrameAt(image.ActiveFrame())->SetDelayMs(kDelayMs);
    }
    image.SetLoopEnabled(true);
    image.SetLoopCount(0);
    TMemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

// ---- giflib on the same reduced frames ----

struct ReducedFrame {
    std::vector<GifColorType> palette;  // 256 entries
    std::vector<uint8_t> indexes;       // rows top-down
};

// This reads back the BMP that the conversion writes: a 14-byte file header, a 40-byte info
// header, then 256 palette entries at offset 54 stored blue, green, red. They are reordered into
// GifColorType's red, green, blue.
ReducedFrame Reduce(const TBitmap& bitmap) {
    const std::unique_ptr<TMemoryStream> bmp =
        ConvertBitmapDepth(bitmap, PixelDepth::Bits8, ReductionMethod::Popularity);
    const uint8_t* data = bmp->Memory();
    const BITMAPFILEHEADER file = ReadFileHeader(std::span<const uint8_t>(data, 14));
    const BITMAPINFOHEADER info = ReadInfoHeader(std::span<const uint8_t>(data + 14, 40));
    ReducedFrame reduced;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* q = data + 54 + 4 * i;
        reduced.palette.push_back(GifColorType{q[2], q[1], q[0]});
    }
    // Rows are padded to 32 bits and stored bottom-up from bfOffBits; width 425 gives 428 bytes.
    // Output row y takes stored row biHeight-1-y, giving the top-down order EGifPutLine wants.
    const uint32_t stride = DibRowBytes(info.biWidth, 8, 32);
    reduced.indexes.resize(static_cast<size_t>(info.biWidth) * static_cast<size_t>(info.biHeight));
    for (int y = 0; y < info.biHeight; ++y) {
        std::memcpy(reduced.indexes.data() +
                        static_cast<size_t>(y) * static_cast<size_t>(info.biWidth),
                    data + file.bfOffBits + static_cast<size_t>(info.biHeight - 1 - y) * stride,
                    static_cast<size_t>(info.biWidth));
    }
    return reduced;
}

int PutBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

// Passing true to EGifSetGifVersion selects GIF89a, which the extensions below need. The screen
// has no global map; each frame carries its own 256-entry local map, freed once its lines are
// written.
std::vector<uint8_t> WriteWithGiflib(const std::vector<ReducedFrame>& frames) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, PutBytes, &error);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr);
    // This is the NETSCAPE2.0 application block with sub-block 1, 0, 0: a loop count of 0, which
    // viewers take as looping without end.
    const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, sizeof netscape, netscape);
    EGifPutExtensionBlock(gif, sizeof loop, loop);
    EGifPutExtensionTrailer(gif);
    for (const ReducedFrame& frame : frames) {
        // Packed flags 0, then the delay in hundredths as a little-endian 16-bit value (10, 0),
        // then transparent index 0, which stays unused because the flags are 0.
        const GifByteType control[] = {0, kDelayMs / 10, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control);
        ColorMapObject* map = GifMakeMapObject(256, frame.palette.data());
        EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, map);
        for (int y = 0; y < kHeight; ++y) {
            EGifPutLine(
                gif,
                const_cast<GifPixelType*>(frame.indexes.data() + static_cast<size_t>(y) * kWidth),
                kWidth);
        }
        GifFreeMapObject(map);
    }
    EGifCloseFile(gif, &error);
    return out;
}

// ---- FFmpeg ----

std::string TempPath(const std::string& name) {
    // The process id in the name keeps two runs at once from overwriting each other's files.
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/gif_save_bench_" + std::to_string(getpid()) + "_" +
           name;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // If the file cannot be opened nothing is written. The later steps that read it then report
    // failure: ffmpeg fails, and the PSNR is NaN.
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Reads the command's standard output in 1 MiB chunks until end of file. If popen fails the result
// is empty.
std::vector<uint8_t> ReadCommand(const std::string& command) {
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::vector<uint8_t> chunk(1 << 20);
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
    pclose(pipe);
    return out;
}

// Copies only 4*kWidth bytes per row, so row padding never reaches FFmpeg, which is told the exact
// frame size and bgra layout.
std::vector<uint8_t> RawFrames(const std::vector<std::shared_ptr<TBitmap>>& frames) {
    std::vector<uint8_t> raw;
    for (const auto& frame : frames) {
        for (int y = 0; y < kHeight; ++y)
            raw.insert(raw.end(), frame->ScanLine(y), frame->ScanLine(y) + 4 * kWidth);
    }
    return raw;
}

// PSNR of the GIF's frames, decoded by FFmpeg, against the source frames; infinity when equal.
double Psnr(const std::string& gifPath, const std::vector<std::shared_ptr<TBitmap>>& frames) {
    // Passthrough keeps one output frame per GIF frame, so the byte count can be checked against
    // the source. A mismatch gives NaN.
    const std::vector<uint8_t> rgb = ReadCommand(
        "ffmpeg -v error -i '" + gifPath + "' -vsync passthrough -f rawvideo -pix_fmt rgb24 -");
    const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 3;
    if (rgb.size() != frameBytes * frames.size()) return std::nan("");
    double squared = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* src = frames[f]->ScanLine(y);
            const uint8_t* dec = rgb.data() + f * frameBytes + static_cast<size_t>(y) * kWidth * 3;
            for (int x = 0; x < kWidth; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // The source is BGRX, so RGB channel c pairs with byte 2-c: red (c=0) is byte
                    // 2.
                    const double d = static_cast<double>(src[4 * x + 2 - c]) - dec[3 * x + c];
                    squared += d * d;
                }
            }
        }
    }
    // The mean squared error covers every channel of every frame. An mse of 65.025 gives
    // 10*log10(1000) = 30 dB.
    const double mse =
        squared / (static_cast<double>(frameBytes) * static_cast<double>(frames.size()));
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

void RunSet(const char* name, void (*paint)(int, int, int, uint8_t*), int frameCount) {
    const std::vector<std::shared_ptr<TBitmap>> frames = MakeFrames(frameCount, paint);
    const size_t framesBytes = static_cast<size_t>(frameCount) * kWidth * kHeight * 4;
    std::printf("\n== %s: %d frames of %dx%d, %zu colours in frame 0, %zu in frame %d\n", name,
                frameCount, kWidth, kHeight, DistinctColors(*frames[0]),
                DistinctColors(*frames.back()), frameCount - 1);

    // Peak heap of the first save, above what the frames and the image already hold.
    TGIFImage image;
    for (const auto& frame : frames) {
        image.AppendFrame(*frame);
        image.FrameAt(image.ActiveFrame())->SetDelayMs(kDelayMs);
    }
    image.SetLoopEnabled(true);
    image.SetLoopCount(0);
    TMemoryStream firstFile;
    firstFile.SetSize(static_cast<int64_t>(framesBytes));  // room enough: the target does not grow
    // Rewinding after sizing makes the save write from offset 0, so Position() afterwards is the
    // file's length.
    firstFile.SetPosition(0);
    // Resetting the peak to the current total makes peakAbove count only what the save adds above
    // memory already live.
    const size_t heapBefore = gHeapNow.load();
    gHeapPeak.store(heapBefore);
    const double firstSave = Seconds([&] { image.SaveToStream(firstFile); });
    const size_t peakAbove = gHeapPeak.load() - heapBefore;
    const size_t fileSize = static_cast<size_t>(firstFile.Position());
    std::vector<uint8_t> ours(firstFile.Memory(), firstFile.Memory() + fileSize);

    // (a) the same reduction, then giflib.
    std::vector<uint8_t> viaGiflib;
    // Both the reduction and giflib's write are inside the timing, matching what our first save
    // does.
    const double giflibFull = Best(2, [&] {
        std::vector<ReducedFrame> reduced;
        for (const auto& frame : frames) reduced.push_back(Reduce(*frame));
        viaGiflib = WriteWithGiflib(reduced);
    });
    // The first save counts too, so ours is the best of three. The two SaveOurs runs also include
    // building a fresh image.
    const double oursFull = std::min(firstSave, Best(2, [&] { SaveOurs(frames); }));

    // Encoders alone: frames already reduced to 8 bits.
    std::vector<ReducedFrame> reduced;
    // The reduced BMPs are loaded back as bitmaps, so our encoder gets 8-bit input with the same
    // palettes giflib writes.
    std::vector<std::shared_ptr<TBitmap>> eightBit;
    for (const auto& frame : frames) {
        reduced.push_back(Reduce(*frame));
        const std::unique_ptr<TMemoryStream> bmp =
            ConvertBitmapDepth(*frame, PixelDepth::Bits8, ReductionMethod::Popularity);
        auto bitmap = std::make_shared<TBitmap>();
        bitmap->LoadFromStream(*bmp);
        eightBit.push_back(bitmap);
    }
    const double giflibWrite = Best(3, [&] { WriteWithGiflib(reduced); });
    const double oursWrite = Best(3, [&] { SaveOurs(eightBit); });

    // (c) the second save against copying that many bytes.
    const double secondSave = Best(5, [&] {
        TMemoryStream again;
        image.SaveToStream(again);
    });
    const double copy = Best(5, [&] {
        std::vector<uint8_t> copied(ours.size());
        std::memcpy(copied.data(), ours.data(), ours.size());
        // The check reads the copy, so the copied bytes are used and the copy is measured.
        if (copied[0] != 'G') std::abort();
    });

    // (b) FFmpeg's per-frame palettes on the same raw frames.
    const std::string rawPath = TempPath(std::string(name) + ".bgra");
    const std::string ffmpegPath = TempPath(std::string(name) + "_ffmpeg.gif");
    WriteFile(rawPath, RawFrames(frames));
    // split sends the frames both to palettegen, which with stats_mode=single makes one palette
    // per frame, and to paletteuse, which with new=1 switches to each new palette. 10 fps matches
    // the 100 ms delay.
    const std::string ffmpeg =
        "ffmpeg -y -v error -f rawvideo -pix_fmt bgra -s " + std::to_string(kWidth) + "x" +
        std::to_string(kHeight) + " -framerate 10 -i '" + rawPath +
        "' -filter_complex '[0:v]split[a][b];[a]palettegen=stats_mode=single[p];"
        "[b][p]paletteuse=new=1' -loop 0 '" +
        ffmpegPath + "'";
    const double ffmpegTime = Best(2, [&] {
        if (std::system(ffmpeg.c_str()) != 0) std::fprintf(stderr, "ffmpeg failed\n");
    });
    // The size stays 0 when FFmpeg produced no file.
    FILE* f = std::fopen(ffmpegPath.c_str(), "rb");
    long ffmpegSize = 0;
    if (f != nullptr) {
        std::fseek(f, 0, SEEK_END);
        ffmpegSize = std::ftell(f);
        std::fclose(f);
    }

    const std::string oursPath = TempPath(std::string(name) + "_ours.gif");
    const std::string giflibPath = TempPath(std::string(name) + "_giflib.gif");
    WriteFile(oursPath, ours);
    WriteFile(giflibPath, viaGiflib);

    std::printf("time, first save (reduction + encoding):  ours %.3f s, reduction + giflib %.3f s  "
                "-> ours/giflib %.2f\n",
                oursFull, giflibFull, oursFull / giflibFull);
    std::printf("time, encoding 8-bit frames only:         ours %.3f s, giflib %.3f s             "
                "-> ours/giflib %.2f\n",
                oursWrite, giflibWrite, oursWrite / giflibWrite);
    std::printf("time, FFmpeg palettegen/paletteuse:       %.3f s                                  "
                "-> ffmpeg/ours %.1f x\n",
                ffmpegTime, ffmpegTime / oursFull);
    std::printf("time, second save (cached):               %.5f s, copying the %zu bytes %.5f s   "
                "-> save/copy %.2f\n",
                secondSave, ours.size(), copy, secondSave / copy);
    // Sizes are printed as raw bytes and as ratios against giflib and FFmpeg.
    std::printf("size: ours %zu bytes, giflib %zu bytes (ours/giflib %.3f), ffmpeg %ld bytes "
                "(ours/ffmpeg %.3f)\n",
                ours.size(), viaGiflib.size(),
                static_cast<double>(ours.size()) / static_cast<double>(viaGiflib.size()),
                ffmpegSize, static_cast<double>(ours.size()) / static_cast<double>(ffmpegSize));
    std::printf("PSNR against the source frames: ours %.2f dB, giflib %.2f dB, ffmpeg %.2f dB\n",
                Psnr(oursPath, frames), Psnr(giflibPath, frames), Psnr(ffmpegPath, frames));
    // The goal compares the peak above the live frames with twice the size of the file written.
    std::printf("heap of the first save: peak %.1f MB above the %.1f MB of frames (file %.1f MB); "
                "goal peak <= 2 x file = %.1f MB: %s\n",
                peakAbove / 1e6, framesBytes / 1e6, fileSize / 1e6, 2.0 * fileSize / 1e6,
                peakAbove <= 2 * fileSize ? "met" : "NOT met");

    // All four temporary files are removed, including any that were never written.
    for (const std::string& path : {rawPath, ffmpegPath, oursPath, giflibPath})
        std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // A frame count below 2, or a non-numeric argument (atoi gives 0), becomes 2.
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
    RunSet("photo-like", PhotoPixel, frames);
    RunSet("cartoon", CartoonPixel, frames);
    return 0;
}
