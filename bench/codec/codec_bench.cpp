// Codec benchmark: each figure is a ratio against a reference measured in the same run.
//   LzwEncode against giflib's encoder (EGifPutLine into memory) on the same 8-bit frames;
//   LzwDecode against giflib's decoder (DGifGetLine) on the same image data;
//   ConvertBitmapDepth with popularity on frames of about 5000 colours against a plain copy of the
//   frame, and against the 24-bit fetch alone (the share of the conversion that is not reduction).
#include <gif_lib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/bitmap_conversion.h"
#include "codec/color_reduction.h"
#include "codec/lzw_decoder.h"
#include "codec/lzw_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Calls per timed batch so that one batch runs for a few milliseconds.
int BatchFor(const std::function<void()>& work) {
    // The first call stays out of the timing, so one-off costs of the first run do not decide the
    // batch size.
    work();  // warm up
    int batch = 1;
    // The batch doubles from 1 until one batch takes over 5 ms, or until it passes 2^20 calls,
    // which caps the search for trivial work. For example, at 1 µs a call the batch grows 1, 2, 4
    // … 4096 (4.1 ms), and 8192 (8.2 ms) is returned.
    for (;;) {
        const auto start = Clock::now();
        for (int i = 0; i < batch; ++i) work();
        if (std::chrono::duration<double>(Clock::now() - start).count() > 0.005 ||
            batch > (1 << 20))
            return batch;
        batch *= 2;
    }
}

// Returns the mean seconds per call over one batch, so calls far shorter than the clock's
// resolution still get a usable figure.
double TimeBatch(const std::function<void()>& work, int batch) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) work();
    return std::chrono::duration<double>(Clock::now() - start).count() / batch;
}

// A ratio above 1 means ours took less time per call than the reference.
struct Comparison {
    double ours;       // seconds per call, best batch
    double reference;  // seconds per call, best batch
    double ratio;      // reference / ours
};

// Alternates batches of both so that a change in the machine's load hits both alike, and keeps
// each one's best batch: on a shared machine the best is the least disturbed.
Comparison Compare(const std::function<void()>& ours, const std::function<void()>& reference) {
    // Each side gets its own batch size, so both batches last a few milliseconds even when their
    // speeds differ by orders of magnitude.
    const int batchOurs = BatchFor(ours);
    const int batchReference = BatchFor(reference);
    // The minimums start far above any real time, so the first round always replaces them.
    double a = 1e30;
    double b = 1e30;
    // Each of the 25 rounds times one batch of ours, then one of the reference, and keeps only the
    // lower per-call time of each side.
    for (int s = 0; s < 25; ++s) {
        a = std::min(a, TimeBatch(ours, batchOurs));
        b = std::min(b, TimeBatch(reference, batchReference));
    }
    return {a, b, b / a};
}

struct Frame8 {
    std::string name;
    int width;
    int height;
    std::vector<std::uint8_t> topDown;  // one byte per pixel

    // The stride rounds the width up to a multiple of 4 (425 gives 428). Source row y lands in DIB
    // row height-1-y, so the top row is stored last. Padding bytes stay zero, which the decode
    // check relies on because it compares whole buffers.
    std::vector<std::uint8_t> Dib() const {  // bottom-up, rows padded to 4 bytes
        const int stride = (width + 3) & ~3;
        std::vector<std::uint8_t> dib(static_cast<std::size_t>(stride) * height, 0);
        for (int y = 0; y < height; ++y) {
            std::memcpy(dib.data() + static_cast<std::size_t>(height - 1 - y) * stride,
                        topDown.data() + static_cast<std::size_t>(y) * width,
                        static_cast<std::size_t>(width));
        }
        return dib;
    }
    // A positive biHeight marks a bottom-up DIB, matching the layout Dib() produces.
    fw::BITMAPINFOHEADER Header() const {
        fw::BITMAPINFOHEADER h;
        h.biWidth = width;
        h.biHeight = height;
        h.biBitCount = 8;
        return h;
    }
};

// The fixed seed gives every run the same noise. Random bytes leave LZW almost nothing to match.
Frame8 RandomFrame(int w, int h) {
    Frame8 f{"random", w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    std::mt19937 random(1);
    for (auto& v : f.topDown) v = static_cast<std::uint8_t>(random());
    return f;
}

// Every pixel is 17, giving the longest possible repeats.
Frame8 FlatFrame(int w, int h) {
    return Frame8{"flat", w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 17)};
}

// Each value is the mean of a horizontal and a vertical ramp of 0..255. At x=w-1, y=0 it is
// (255+0)/2 = 127. w and h must exceed 1, or the ramps divide by zero.
Frame8 GradientFrame(int w, int h) {
    Frame8 f{"gradient", w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.topDown[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint8_t>((x * 255 / (w - 1) + y * 255 / (h - 1)) / 2);
    return f;
}

// This is giflib's output callback. It appends to the vector given as UserData to EGifOpen and
// reports all n bytes as written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// This is the input for giflib's read callback: the bytes and the offset of the next unread one.
struct ReadCursor {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

int ReadFromVector(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<ReadCursor*>(gif->UserData);
    // The count is clamped to what remains, so a read at the end returns fewer bytes, down to 0,
    // instead of reading past the vector.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(n), in->bytes->size() - in->at);
    std::memcpy(out, in->bytes->data() + in->at, count);
    in->at += count;
    return static_cast<int>(count);
}

// giflib writes a whole one-frame file; its own header blocks are a few hundred bytes of the work.
void GiflibEncode(const Frame8& f, ColorMapObject* map, std::vector<std::uint8_t>& out) {
    // The vector is cleared so it holds exactly one file after each timed call.
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    // The call asks for a colour resolution of 8 and background index 0. The one shared 256-entry
    // map serves every frame.
    EGifPutScreenDesc(gif, f.width, f.height, 8, 0, map);
    // The frame has no local map and is not interlaced, so lines are written top-down.
    EGifPutImageDesc(gif, 0, 0, f.width, f.height, false, nullptr);
    for (int y = 0; y < f.height; ++y) {
        EGifPutLine(
            gif,
            const_cast<GifPixelType*>(f.topDown.data() + static_cast<std::size_t>(y) * f.width),
            f.width);
    }
    EGifCloseFile(gif, &error);
}

// This builds a minimal GIF around bare LZW data. The screen size is little-endian. The packed
// byte 0xF7 announces a 256-entry global table with 8-bit colour resolution, and it is followed by
// background 0 and aspect 0.
std::vector<std::uint8_t> WrapAsGif(const std::vector<std::uint8_t>& lzw, int w, int h) {
    std::vector<std::uint8_t> gif = {'G',
                                     'I',
                                     'F',
                                     '8',
                                     '9',
                                     'a',
                                     static_cast<std::uint8_t>(w),
                                     static_cast<std::uint8_t>(w >> 8),
                                     static_cast<std::uint8_t>(h),
                                     static_cast<std::uint8_t>(h >> 8),
                                     0xF7,
                                     0,
                                     0};
    // The global table is a grey ramp. Only the decoded indexes are compared, so the colours
    // themselves play no part.
    for (int i = 0; i < 256; ++i)
        gif.insert(gif.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                               static_cast<std::uint8_t>(i)});
    // This is an image descriptor at 0,0 with the frame's size and no local table. Our encoder's
    // output is appended unchanged, so the round trip passes only if that output already has the
    // layout giflib reads at this point.
    gif.insert(gif.end(),
               {0x2C, 0, 0, 0, 0, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), 0});
    gif.insert(gif.end(), lzw.begin(), lzw.end());
    // The 0x3B trailer closes the file.
    gif.push_back(0x3B);
    return gif;
}

bool GiflibDecode(const std::vector<std::uint8_t>& file, int w, int h,
                  std::vector<std::uint8_t>& pixels) {
    ReadCursor cursor{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&cursor, ReadFromVector, &error);
    GifRecordType record;
    // The chain short-circuits: a failed open or header leaves ok false, and then no line is read.
    bool ok = gif && DGifGetRecordType(gif, &record) == GIF_OK && DGifGetImageDesc(gif) == GIF_OK;
    // The output is sized to the frame even when decoding fails, so the comparison then sees wrong
    // data instead of a short vector.
    pixels.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; ok && y < h; ++y) {
        ok = DGifGetLine(gif, pixels.data() + static_cast<std::size_t>(y) * w, w) == GIF_OK;
    }
    // This is reached on every path, failure included, so each decode releases its handle.
    DGifCloseFile(gif, &error);
    return ok;
}

// Speed-up of ours over a competing implementation: reference time / our time.
void Report(const char* what, const std::string& frame, const Comparison& c,
            const char* referenceName, double megapixels) {
    // Mpx/s is the frame's megapixels over our seconds per call. 640x480 is 0.3072 Mpx, so 2 ms
    // gives 153.6 Mpx/s.
    std::printf("%-20s %-20s ours %8.3f ms (%6.1f Mpx/s)  %-12s %8.3f ms   speed-up %5.2fx\n", what,
                frame.c_str(), c.ours * 1e3, megapixels / c.ours, referenceName, c.reference * 1e3,
                c.ratio);
}

// Cost of ours as a multiple of a baseline operation: our time / baseline time.
void ReportCost(const char* what, const std::string& frame, const Comparison& c,
                const char* baselineName) {
    // 1/ratio is our time over the baseline time. 4 ms against a 0.1 ms copy prints 40.0x.
    std::printf("%-20s %-20s ours %8.3f ms   %-16s %8.3f ms   cost %7.1fx the %s\n", what,
                frame.c_str(), c.ours * 1e3, baselineName, c.reference * 1e3, 1.0 / c.ratio,
                baselineName);
}

// A device frame of smooth fields in about `colors` distinct colours, as in a recorded video.
std::unique_ptr<fw::TBitmap> ManyColorFrame(int w, int h, int colors) {
    // The palette holds random 24-bit colours. A pixel takes entry ((x/3)*131 + (y/2)*71) mod
    // colors, so each 3x2 block is one colour. At x=3, y=2 that entry is 202. Only the first three
    // bytes of each 4-byte pixel are written, lowest byte of c first.
    auto frame = std::make_unique<fw::TBitmap>(w, h, fw::PixelDepth::Device);
    std::mt19937 random(7);
    std::vector<std::uint32_t> palette(static_cast<std::size_t>(colors));
    for (auto& c : palette) c = random() & 0xFFFFFF;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = frame->ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c =
                palette[static_cast<std::size_t>(((x / 3) * 131 + (y / 2) * 71) % colors)];
            row[4 * x] = static_cast<std::uint8_t>(c);
            row[4 * x + 1] = static_cast<std::uint8_t>(c >> 8);
            row[4 * x + 2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
    return frame;
}

}  // namespace

int main() {
    std::printf("speed-up = reference time / our time; cost = our time / baseline time; best of 25 "
                "alternating batches\n\n");
    // The map is created with no initial colours. It is shared by every giflib encode and freed
    // after the loop.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    const Frame8 frames[] = {RandomFrame(640, 480), FlatFrame(425, 318), GradientFrame(425, 318)};
    bool allExact = true;

    for (const Frame8& f : frames) {
        const std::vector<std::uint8_t> dib = f.Dib();
        const fw::BITMAPINFOHEADER header = f.Header();
        fw::TMemoryStream ours;
        std::vector<std::uint8_t> theirs;
        // Megapixels per frame is used only for the throughput column.
        const double mpx = f.width * f.height / 1e6;
        const Comparison encode = Compare(
            [&] {
                // Clearing first leaves the stream holding exactly the last timed encode, which is
                // reused below as the LZW input.
                ours.Clear();
                fw::LzwEncode(ours, header, dib, {});
            },
            [&] { GiflibEncode(f, map, theirs); });
        Report("LzwEncode", f.name + " " + std::to_string(f.width) + "x" + std::to_string(f.height),
               encode, "EGifPutLine", mpx);

        // These are the bytes of the last timed encode of this frame.
        const std::vector<std::uint8_t> lzw(ours.Memory(), ours.Memory() + ours.Size());
        const std::vector<std::uint8_t> file = WrapAsGif(lzw, f.width, f.height);
        std::vector<std::uint8_t> decoded;
        // Round trip: giflib must decode our LZW back to the exact source indexes.
        const bool exact = GiflibDecode(file, f.width, f.height, decoded) && decoded == f.topDown;
        allExact = allExact && exact;

        // The decode target has the DIB's shape (padded rows, bottom-up), so it is compared
        // against dib as a whole.
        std::vector<std::uint8_t> area(dib.size());
        fw::TMemoryStream in;
        in.Write(lzw.data(), static_cast<std::int64_t>(lzw.size()));
        const Comparison decode = Compare(
            [&] {
                // Rewinding and zeroing on each call starts every decode from the same state, and
                // leftovers cannot hide pixels the decoder did not write.
                in.SetPosition(0);
                std::fill(area.begin(), area.end(), 0);
                bool damaged = false;
                fw::LzwDecode(in, header, {}, damaged, area, 8, true);
            },
            [&] { GiflibDecode(file, f.width, f.height, decoded); });
        Report("LzwDecode", f.name + " " + std::to_string(f.width) + "x" + std::to_string(f.height),
               decode, "DGifGetLine", mpx);
        // area holds the output of the last timed decode.
        allExact = allExact && area == dib;
    }
    GifFreeMapObject(map);
    std::printf("\nround trip through giflib and LzwDecode exact: %s\n\n", allExact ? "yes" : "NO");

    const int sizes[][2] = {{425, 318}, {800, 600}};
    for (const auto& size : sizes) {
        const std::unique_ptr<fw::TBitmap> frame = ManyColorFrame(size[0], size[1], 5000);
        const fw::TBitmap& constFrame = *frame;
        // The baseline copies the whole pixel buffer, RowBytes times the height.
        const std::size_t frameBytes = static_cast<std::size_t>(constFrame.RowBytes()) * size[1];
        std::vector<std::uint8_t> copy(frameBytes);
        const Comparison convert = Compare(
            [&] {
                // The result is released at the end of each call, so freeing it is part of the
                // measured cost.
                const std::unique_ptr<fw::TMemoryStream> bmp = fw::ConvertBitmapDepth(
                    constFrame, fw::PixelDepth::Bits8, fw::ReductionMethod::Popularity);
            },
            [&] { std::memcpy(copy.data(), constFrame.Bits(), frameBytes); });
        const std::string name =
            std::to_string(size[0]) + "x" + std::to_string(size[1]) + " 5000 col";
        ReportCost("ConvertBitmapDepth", name, convert, "frame copy");
        const Comparison fetch = Compare(
            [&] {
                // This is the same frame fetched to 24 bits with no reduction. Set against the
                // line above, it shows how much of the conversion is not reduction.
                const std::vector<std::uint8_t> dib =
                    fw::BitmapToDibImage(constFrame, fw::PixelDepth::Bits24);
            },
            [&] { std::memcpy(copy.data(), constFrame.Bits(), frameBytes); });
        ReportCost("  24-bit fetch alone", name, fetch, "frame copy");
    }
    std::printf(
        "\n(the depth change of a device frame to Bits8 against a frame copy: bench/platform)\n");
    // A nonzero exit reports that a round trip was not exact.
    return allExact ? 0 : 1;
}
