#include "gif/optimized_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codec/lzw_encoder.h"
#include "gif/color_tables.h"
#include "gif/gif_messages.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/worker_pool.h"

namespace fw {
namespace {

// A pixel of the composed picture: 0 where nothing has been drawn yet, else 0xFF bgr.
using Composed = uint32_t;

Composed ColorAt(const RgbTable& table, int index) {
    const uint8_t* e = table.Entries[index];
    return 0xFF000000u | e[0] | (uint32_t{e[1]} << 8) | (uint32_t{e[2]} << 16);
}

bool SameTable(const RgbTable& a, const RgbTable& b) {
    return a.Count == b.Count &&
           std::memcmp(a.Entries, b.Entries,
                       static_cast<size_t>(std::clamp(a.Count, 0, 256)) * 3) == 0;
}

struct Area {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// One frame ready for coding: its rectangle in one or two spellings that compose the same.
struct PendingFrame {
    Area area;
    int32_t delayCs = 0;
    bool still = false;               // nothing changes in the composed picture
    const RgbTable* table = nullptr;  // the table the indexes refer to
    bool global = false;              // that table is the global one
    int32_t transparent = -1;
    std::vector<uint8_t> keep;   // unchanged pixels as the transparent index
    std::vector<uint8_t> plain;  // unchanged pixels as their own index; empty when the same
    std::vector<uint8_t> mixed;  // each unchanged pixel as either, for the fewest runs
    // unchanged pixels as the transparent index only in stretches of more than one colour
    std::vector<uint8_t> stretches;
};

template <class T>
void PutWord(std::vector<uint8_t>& out, T value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8));
}

void PutTable(std::vector<uint8_t>& out, const RgbTable& table, int bits) {
    const int count = std::clamp(table.Count, 0, 256);
    out.insert(out.end(), &table.Entries[0][0], &table.Entries[0][0] + count * 3);
    out.insert(out.end(), static_cast<size_t>(((1 << bits) - count) * 3), uint8_t{0});
}

// The LZW data of the pixels (rows top-down) for a table of 2^tableBits entries. A picture large
// enough to fill the string table is also coded keeping the full table while it serves, and the
// smaller of the two is kept. Every spelling of a frame tries both: which way wins can differ
// between spellings, and taking the first spelling's way cost some movies a few hundred bytes.
std::vector<uint8_t> Code(const std::vector<uint8_t>& pixels, const Area& area, int tableBits) {
    const auto code = [&](LzwTablePolicy way) {
        TMemoryStream coded;
        LzwEncodeIndexes(coded, pixels, static_cast<uint32_t>(area.width),
                         static_cast<uint32_t>(area.height),
                         static_cast<unsigned>(std::max(2, tableBits)), way);
        return std::vector<uint8_t>(coded.Memory(), coded.Memory() + coded.Size());
    };
    std::vector<uint8_t> cleared = code(LzwTablePolicy::ClearWhenFull);
    // Each code adds a string: fewer codes than the table holds never fill it (codes are at
    // least a bit wider than the code size).
    constexpr size_t kTableStrings = 4096;
    const auto narrowest = static_cast<size_t>(std::max(2, tableBits) + 1);
    if (cleared.size() * 8 / narrowest < kTableStrings) return cleared;
    std::vector<uint8_t> kept = code(LzwTablePolicy::KeepWhileItServes);
    return kept.size() < cleared.size() ? kept : cleared;
}

// Everything of one frame after its control extension's packed byte: descriptor, table, data.
struct CodedFrame {
    int32_t transparent = -1;
    std::vector<uint8_t> bytes;
};

CodedFrame CodeSpelling(const PendingFrame& frame, const std::vector<uint8_t>& pixels, bool global,
                        int globalBits) {
    CodedFrame coded;
    std::vector<uint8_t>& out = coded.bytes;
    out.push_back(0x2C);
    PutWord(out, frame.area.left);
    PutWord(out, frame.area.top);
    PutWord(out, frame.area.width);
    PutWord(out, frame.area.height);
    if (global) {
        out.push_back(0);
        coded.transparent = frame.transparent;
        // The code size the frame's indexes need, which may be below the table's.
        const uint8_t highest = pixels.empty() ? 0 : std::ranges::max(pixels);
        const int bits = std::min<int>(globalBits, TableBitsFor(highest + 1));
        const std::vector<uint8_t> data = Code(pixels, frame.area, bits);
        out.insert(out.end(), data.begin(), data.end());
        return coded;
    }
    // A local table of the colours the rectangle uses, in index order.
    std::array<int16_t, 256> map{};
    map.fill(-1);
    for (const uint8_t index : pixels) map[index] = 0;
    RgbTable table;
    for (int i = 0; i < 256; ++i) {
        if (map[static_cast<size_t>(i)] < 0) continue;
        map[static_cast<size_t>(i)] = static_cast<int16_t>(table.Count);
        std::memcpy(table.Entries[table.Count], frame.table->Entries[i], 3);
        ++table.Count;
    }
    if (frame.transparent >= 0) coded.transparent = map[static_cast<size_t>(frame.transparent)];
    std::vector<uint8_t> remapped(pixels.size());
    std::ranges::transform(pixels, remapped.begin(),
                           [&](uint8_t index) { return static_cast<uint8_t>(map[index]); });
    const int tableBits = TableBitsFor(table.Count);
    out.push_back(static_cast<uint8_t>(0x80 | (tableBits - 1)));
    PutTable(out, table, tableBits);
    const std::vector<uint8_t> data = Code(remapped, frame.area, tableBits);
    out.insert(out.end(), data.begin(), data.end());
    return coded;
}

// The smallest of the frame's spellings, with its graphic control extension in front.
std::vector<uint8_t> CodeFrame(const PendingFrame& frame, bool global, int globalBits) {
    CodedFrame best = CodeSpelling(frame, frame.keep, global, globalBits);
    for (const auto* pixels : {&frame.plain, &frame.mixed, &frame.stretches}) {
        if (pixels->empty()) continue;
        CodedFrame other = CodeSpelling(frame, *pixels, global, globalBits);
        if (other.bytes.size() < best.bytes.size()) best = std::move(other);
    }
    std::vector<uint8_t> out{0x21, 0xF9, 0x04};
    // Disposal 1: the frame stays under the next one.
    out.push_back(static_cast<uint8_t>((1 << 2) | (best.transparent >= 0 ? 1 : 0)));
    PutWord(out, frame.delayCs);
    out.push_back(static_cast<uint8_t>(std::max(best.transparent, 0)));
    out.push_back(0);
    out.insert(out.end(), best.bytes.begin(), best.bytes.end());
    return out;
}

// Between the two spellings: each pixel where they differ (one that stays) written as either, so
// that the index changes as few times as it can along the rows, which lets LZW strings run on.
// A shortest path over the two choices a pixel; on a tie the transparent index is kept.
std::vector<uint8_t> FewestRuns(const std::vector<uint8_t>& keep,
                                const std::vector<uint8_t>& plain) {
    const size_t count = keep.size();
    std::vector<uint8_t> out(count);
    if (count == 0) return out;
    // from[i] bit s: the choice at i - 1 that the best path choosing s at i comes from.
    std::vector<uint8_t> from(count, 0);
    const auto value = [&](size_t i, int s) { return s == 0 ? keep[i] : plain[i]; };
    size_t cost[2] = {0, 0};
    for (size_t i = 1; i < count; ++i) {
        size_t next[2];
        for (int s = 0; s < 2; ++s) {
            const uint8_t v = value(i, s);
            const size_t via0 = cost[0] + (value(i - 1, 0) != v ? 1 : 0);
            const size_t via1 = cost[1] + (value(i - 1, 1) != v ? 1 : 0);
            next[s] = std::min(via0, via1);
            if (via1 < via0) from[i] |= static_cast<uint8_t>(1 << s);
        }
        cost[0] = next[0];
        cost[1] = next[1];
    }
    int s = cost[1] < cost[0] ? 1 : 0;
    for (size_t i = count; i-- > 0;) {
        out[i] = value(i, s);
        s = (from[i] >> s) & 1;
    }
    return out;
}

// Another way between the two spellings: a stretch of unchanged pixels (running on across rows)
// keeps its own index while it is one colour, which lengthens the runs around it, and becomes
// transparent as a whole once a second colour joins it.
std::vector<uint8_t> ColorfulStretches(const std::vector<uint8_t>& keep,
                                       const std::vector<uint8_t>& plain, uint8_t transparent) {
    std::vector<uint8_t> out = plain;
    size_t begin = 0;
    int colors = 0;  // in the stretch so far: 0 outside one, 1, or 2 for more than one
    for (size_t i = 0; i < out.size(); ++i) {
        if (keep[i] != transparent) {
            colors = 0;
            continue;
        }
        if (colors == 0) {
            begin = i;
            colors = 1;
        } else if (colors == 1 && plain[i] != plain[i - 1]) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(begin),
                      out.begin() + static_cast<std::ptrdiff_t>(i), transparent);
            colors = 2;
        }
        if (colors == 2) out[i] = transparent;
    }
    return out;
}

class Composer {
public:
    Composer(int32_t width, int32_t height)
        : width_(width), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

    // Prepares the frame against the picture composed so far, then draws it on that picture.
    // With remap, indexes are written through it and `spare` is the transparent index.
    PendingFrame Add(const IndexedFrame& frame, const RgbTable& table, int32_t spare,
                     const std::array<uint8_t, 256>* remap, bool optimize) {
        PendingFrame pending;
        pending.delayCs = frame.delayMs / 10;
        pending.table = &table;
        std::array<Composed, 256> colors{};
        for (int i = 0; i < std::min(frame.colors.Count, 256); ++i)
            if (i != frame.transparent) colors[static_cast<size_t>(i)] = ColorAt(frame.colors, i);
        const auto indexRow = [&](int32_t y) {
            return &frame.indexes[static_cast<size_t>(y) * static_cast<size_t>(frame.width)];
        };
        const auto pictureRow = [&](int32_t y) {
            return &pixels_[static_cast<size_t>(y) * width_];
        };
        // A pixel changes the picture when it is drawn in another colour than the picture has.
        const auto changes = [&](uint8_t index, Composed was) {
            const Composed c = colors[index];
            return c != 0 && c != was;
        };

        Area area{0, 0, frame.width, frame.height};
        if (optimize) {
            int32_t left = frame.width, top = frame.height, right = -1, bottom = -1;
            for (int32_t y = 0; y < frame.height; ++y) {
                const uint8_t* in = indexRow(y);
                const Composed* row = pictureRow(y);
                // The row's first and last change; the pixels between need no look.
                int32_t first = 0;
                while (first < frame.width && !changes(in[first], row[first])) ++first;
                if (first == frame.width) continue;
                int32_t last = frame.width - 1;
                while (!changes(in[last], row[last])) --last;
                left = std::min(left, first);
                right = std::max(right, last);
                top = std::min(top, y);
                bottom = y;
            }
            // Nothing changed: one pixel that leaves the picture as it is.
            area =
                right < 0 ? Area{0, 0, 1, 1} : Area{left, top, right - left + 1, bottom - top + 1};
            pending.still = right < 0;
        }
        pending.area = area;

        std::array<uint8_t, 256> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = remap != nullptr ? (*remap)[i] : static_cast<uint8_t>(i);
        // The index written where the picture stays as it is.
        int32_t transparent = remap != nullptr ? spare : frame.transparent;
        if (transparent < 0 && optimize) {
            if (spare >= 0) {
                transparent = spare;
            } else {
                // Only pixels that change need their own index: one that stays may take the
                // transparent index too, which draws it as it was.
                std::array<bool, 256> used{};
                for (int32_t y = area.top; y < area.top + area.height; ++y) {
                    const uint8_t* in = indexRow(y);
                    const Composed* row = pictureRow(y);
                    for (int32_t x = area.left; x < area.left + area.width; ++x)
                        if (changes(in[x], row[x])) used[out[in[x]]] = true;
                }
                // Only an index the written table has; with none free the frame is plain.
                const auto end = used.begin() + (1 << TableBitsFor(table.Count));
                if (const auto free = std::find(used.begin(), end, false); free != end)
                    transparent = static_cast<int32_t>(free - used.begin());
            }
        }
        pending.transparent = transparent;

        // Outside the rectangle nothing changes, so the frame is drawn on the picture inside it
        // only, as each pixel is spelt.
        const size_t count = static_cast<size_t>(area.width) * static_cast<size_t>(area.height);
        pending.keep.resize(count);
        const bool keepSame = optimize && transparent >= 0;
        bool differs = false;
        size_t i = 0;
        for (int32_t y = area.top; y < area.top + area.height; ++y) {
            const uint8_t* in = indexRow(y);
            Composed* row = pictureRow(y);
            for (int32_t x = area.left; x < area.left + area.width; ++x, ++i) {
                const Composed c = colors[in[x]];
                const bool same = c == 0 || c == row[x];
                const uint8_t own = c == 0 ? static_cast<uint8_t>(transparent) : out[in[x]];
                pending.keep[i] = keepSame && same ? static_cast<uint8_t>(transparent) : own;
                differs = differs || pending.keep[i] != own;
                if (c != 0) row[x] = c;
            }
        }
        if (differs) {
            pending.plain.resize(count);
            i = 0;
            for (int32_t y = area.top; y < area.top + area.height; ++y) {
                const uint8_t* in = indexRow(y);
                for (int32_t x = area.left; x < area.left + area.width; ++x, ++i)
                    pending.plain[i] =
                        colors[in[x]] == 0 ? static_cast<uint8_t>(transparent) : out[in[x]];
            }
            pending.mixed = FewestRuns(pending.keep, pending.plain);
            pending.stretches =
                ColorfulStretches(pending.keep, pending.plain, static_cast<uint8_t>(transparent));
            if (pending.stretches == pending.mixed || pending.stretches == pending.plain ||
                pending.stretches == pending.keep)
                pending.stretches.clear();
        }
        return pending;
    }

private:
    int32_t width_;
    std::vector<Composed> pixels_;
};

// The composed picture by colour, frame after frame, telling which entries of each frame's table
// its changing pixels take. Frames larger than the picture so far widen it.
class ChangeTracker {
public:
    // Draws the frame; `changing` marks the entries of the pixels it changes.
    void Add(const IndexedFrame& frame, std::array<bool, 256>& changing) {
        Fit(frame.width, frame.height);
        std::array<Composed, 256> colors{};
        for (int i = 0; i < std::min(frame.colors.Count, 256); ++i)
            if (i != frame.transparent) colors[static_cast<size_t>(i)] = ColorAt(frame.colors, i);
        changing.fill(false);
        for (int32_t y = 0; y < frame.height; ++y) {
            const uint8_t* in = &frame.indexes[static_cast<size_t>(y) * frame.width];
            Composed* row = &pixels_[static_cast<size_t>(y) * width_];
            for (int32_t x = 0; x < frame.width; ++x) {
                const Composed c = colors[in[x]];
                if (c == 0 || c == row[x]) continue;
                row[x] = c;
                changing[in[x]] = true;
            }
        }
    }

private:
    void Fit(int32_t width, int32_t height) {
        if (width <= width_ && height <= height_) return;
        const int32_t w = std::max(width, width_), h = std::max(height, height_);
        std::vector<Composed> grown(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        for (int32_t y = 0; y < height_; ++y)
            std::copy_n(&pixels_[static_cast<size_t>(y) * width_], width_,
                        &grown[static_cast<size_t>(y) * w]);
        pixels_ = std::move(grown);
        width_ = w;
        height_ = h;
    }

    int32_t width_ = 0, height_ = 0;
    std::vector<Composed> pixels_;
};

// The shared table's colours in an order that lets the most frames code with short codes: a
// frame's code size follows the highest entry its rectangle takes. From the last place down,
// each place goes to the colour the fewest frames still wait for; a frame whose colour went to a
// high place no longer counts for its others (it takes long codes anyway). `order` breaks ties:
// the colour later in it takes the higher place.
std::vector<size_t> OrderForShortCodes(const std::vector<size_t>& order,
                                       const std::vector<std::vector<uint8_t>>& needed) {
    const size_t n = order.size();
    std::vector<std::vector<size_t>> framesOf(n);
    std::vector<uint64_t> waiting(n, 0);
    for (size_t f = 0; f < needed.size(); ++f) {
        for (const uint8_t c : needed[f]) {
            if (c >= n) continue;
            framesOf[c].push_back(f);
            ++waiting[c];
        }
    }
    std::vector<bool> counted(needed.size(), true), placed(n, false);
    std::vector<size_t> out(n);
    for (size_t place = n; place-- > 0;) {
        size_t pick = n;
        for (size_t k = n; k-- > 0;) {
            const size_t c = order[k];
            if (!placed[c] && (pick == n || waiting[c] < waiting[pick])) pick = c;
        }
        placed[pick] = true;
        out[place] = pick;
        for (const size_t f : framesOf[pick]) {
            if (!counted[f]) continue;
            counted[f] = false;
            for (const uint8_t c : needed[f])
                if (c < n) --waiting[c];
        }
    }
    return out;
}

}  // namespace

void WriteIndexedGif(IndexedFrameSequence& frames, const OptimizedGifSettings& settings,
                     TStream& target) {
    const size_t count = frames.Count();
    if (count == 0) throw EInvalidGraphicOperation(gif_messages::kNoData);
    // A first pass in order: sizes checked and each frame's table and the colours it uses kept,
    // so that the frames are read whole only once more, when they are coded.
    std::vector<RgbTable> colorsOf(count);
    std::vector<std::array<bool, 256>> usedOf(count);
    // The entries of each frame's table that its changing pixels take: what decides the code
    // size a frame can have under a shared table.
    std::vector<std::array<bool, 256>> changingOf(count);
    ChangeTracker changes;
    int32_t screenWidth = 0, screenHeight = 0;
    bool keyed = false;  // some frame has a transparent index of its own
    for (size_t f = 0; f < count; ++f) {
        const IndexedFrame& frame = frames.At(f);
        if (frame.width <= 0 || frame.height <= 0 || frame.width > 0xFFFF ||
            frame.height > 0xFFFF || frame.colors.Count <= 0 || frame.colors.Count > 256 ||
            frame.indexes.size() !=
                static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
            throw EInvalidGraphicOperation(gif_messages::kEncodeError);
        }
        screenWidth = std::max(screenWidth, frame.width);
        screenHeight = std::max(screenHeight, frame.height);
        colorsOf[f] = frame.colors;
        keyed = keyed || frame.transparent >= 0;
        std::array<bool, 256>& used = usedOf[f];
        used.fill(false);
        for (const uint8_t index : frame.indexes) used[index] = true;
        if (frame.transparent >= 0 && frame.transparent < 256)
            used[static_cast<size_t>(frame.transparent)] = false;
        if (settings.optimize) changes.Add(frame, changingOf[f]);
    }

    // One global table when the frames' colours fit in it with an entry to spare, as the
    // transparent index of every frame, and it does not make the codes longer than the frames'
    // own tables would by more than a bit; otherwise when every frame has the same table.
    std::vector<uint32_t> union_;
    std::vector<size_t> uses;  // how many frames use each colour of the union
    std::vector<std::vector<uint8_t>> needed(count);  // the union's colours each frame changes to
    int localBits = 1;
    std::vector<std::array<uint8_t, 256>> remaps;
    for (size_t f = 0; f < count; ++f) {
        const std::array<bool, 256>& used = usedOf[f];
        int colorCount = 0;
        for (int i = 0; i < 256; ++i) {
            if (!used[static_cast<size_t>(i)]) continue;
            ++colorCount;
            const uint32_t rgb = ColorAt(colorsOf[f], i);
            auto at = std::ranges::find(union_, rgb);
            if (at != union_.end()) {
                ++uses[static_cast<size_t>(at - union_.begin())];
            } else if (union_.size() < 256) {
                union_.push_back(rgb);
                uses.push_back(1);
                at = union_.end() - 1;
            } else {
                continue;
            }
            if (changingOf[f][static_cast<size_t>(i)])
                needed[f].push_back(static_cast<uint8_t>(at - union_.begin()));
        }
        localBits = std::max<int>(localBits, TableBitsFor(colorCount + 1));
    }
    const bool united = settings.optimize && union_.size() < 256 &&
                        TableBitsFor(static_cast<int32_t>(union_.size()) + 1) <= localBits + 1;
    // Otherwise the table most frames share is the global one, when more than one shares it
    // (with optimisation; without, only when all do), and the other frames keep their own.
    size_t common = 0, sharing = 0;
    {
        // Tables by their bytes: the first frame holding each, and how many frames do.
        std::unordered_map<std::string_view, std::pair<size_t, size_t>> tables;
        for (size_t i = 0; i < count; ++i) {
            const RgbTable& t = colorsOf[i];
            const std::string_view bytes(reinterpret_cast<const char*>(&t.Entries[0][0]),
                                         static_cast<size_t>(t.Count) * 3);
            auto& [first, n] = tables.try_emplace(bytes, i, 0).first->second;
            if (++n > sharing) {
                sharing = n;
                common = first;
            }
        }
    }
    std::vector<bool> inGlobal(count, united);
    if (!united && (sharing == count || (settings.optimize && sharing >= 2)))
        for (size_t i = 0; i < count; ++i) inGlobal[i] = SameTable(colorsOf[i], colorsOf[common]);
    const bool global = std::ranges::find(inGlobal, true) != inGlobal.end();
    RgbTable globalTable = colorsOf[common];
    int32_t spare = -1;
    if (united) {
        // The colours the most frames change to first, so that a frame of few colours codes with
        // short codes (a code size below the table's).
        std::vector<size_t> order(union_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::ranges::sort(order, [&](size_t a, size_t b) {
            return uses[a] != uses[b] ? uses[a] > uses[b] : union_[a] < union_[b];
        });
        order = OrderForShortCodes(order, needed);
        globalTable = RgbTable{};
        // An entry is spared as the transparent one only when a frame needs it for the user's
        // transparent colour: otherwise each frame takes as transparent an entry none of its
        // changing pixels uses, which keeps the entries it needs, and so its codes, low.
        if (keyed) spare = globalTable.Count++;
        std::vector<std::pair<uint32_t, uint8_t>> indexOf;
        for (const size_t i : order) {
            const uint32_t rgb = union_[i];
            indexOf.emplace_back(rgb, static_cast<uint8_t>(globalTable.Count));
            globalTable.Entries[globalTable.Count][0] = static_cast<uint8_t>(rgb);
            globalTable.Entries[globalTable.Count][1] = static_cast<uint8_t>(rgb >> 8);
            globalTable.Entries[globalTable.Count][2] = static_cast<uint8_t>(rgb >> 16);
            ++globalTable.Count;
        }
        std::ranges::sort(indexOf);
        for (const RgbTable& colors : colorsOf) {
            std::array<uint8_t, 256> remap{};
            for (int i = 0; i < std::min(colors.Count, 256); ++i) {
                const uint32_t rgb = ColorAt(colors, i);
                const auto it =
                    std::ranges::lower_bound(indexOf, std::pair<uint32_t, uint8_t>{rgb, 0});
                if (it != indexOf.end() && it->first == rgb)
                    remap[static_cast<size_t>(i)] = it->second;
            }
            remaps.push_back(remap);
        }
    } else if (global && settings.optimize && globalTable.Count < 256) {
        spare = globalTable.Count++;
    }
    const int globalTableBits = TableBitsFor(globalTable.Count);
    const int globalCodeBits = globalTableBits;

    std::vector<uint8_t> out;
    out.insert(out.end(), {'G', 'I', 'F', '8', '9', 'a'});
    PutWord(out, screenWidth);
    PutWord(out, screenHeight);
    out.push_back(
        global ? static_cast<uint8_t>(0x80 | ((globalTableBits - 1) << 4) | (globalTableBits - 1))
               : uint8_t{0});
    out.push_back(0);
    out.push_back(0);
    if (global) PutTable(out, globalTable, globalTableBits);
    if (settings.loop && count > 1) {
        const char* app = "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        out.insert(out.end(), app, app + 16);
        PutWord(out, 0);
        out.push_back(0);
    }

    // Frames are prepared in order (each against the picture before it) on this thread and coded
    // side by side on workers meanwhile; a window of frames is in flight, so that only a few
    // rectangles are held at once.
    const size_t window = WorkerPool::Shared().Threads() * 2;
    Composer composer(screenWidth, screenHeight);
    struct InFlight {
        std::future<std::vector<uint8_t>> bytes;
        int32_t delayCs = 0;  // a frame that changes nothing after it lengthens it
    };
    std::deque<InFlight> coding;
    // Where the delay of the last frame written sits in `out`, and that delay.
    size_t lastDelayAt = 0;
    int32_t lastDelayCs = 0;
    const auto writeOldest = [&] {
        InFlight& oldest = coding.front();
        const std::vector<uint8_t> bytes = oldest.bytes.get();
        lastDelayAt = out.size() + 4;  // after the extension's introducer, label, size, flags
        lastDelayCs = oldest.delayCs;
        out.insert(out.end(), bytes.begin(), bytes.end());
        out[lastDelayAt] = static_cast<uint8_t>(lastDelayCs);
        out[lastDelayAt + 1] = static_cast<uint8_t>(lastDelayCs >> 8);
        coding.pop_front();
    };
    for (size_t i = 0; i < count; ++i) {
        const IndexedFrame& frame = frames.At(i);
        // The table lives with the frame's coding, which refers to it.
        auto table = std::make_shared<RgbTable>(inGlobal[i] ? globalTable : frame.colors);
        int32_t frameSpare = inGlobal[i] ? spare : -1;
        if (!inGlobal[i] && settings.optimize && frame.transparent < 0 && table->Count < 256) {
            frameSpare = table->Count++;
            std::memset(table->Entries[frameSpare], 0, 3);
        }
        auto prepared = std::make_shared<PendingFrame>(composer.Add(
            frame, *table, frameSpare, united ? &remaps[i] : nullptr, settings.optimize));
        prepared->global = inGlobal[i];
        if (prepared->still && i > 0) {
            if (!coding.empty() && coding.back().delayCs + prepared->delayCs <= 0xFFFF) {
                coding.back().delayCs += prepared->delayCs;
                continue;
            }
            if (coding.empty() && lastDelayCs + prepared->delayCs <= 0xFFFF) {
                lastDelayCs += prepared->delayCs;
                out[lastDelayAt] = static_cast<uint8_t>(lastDelayCs);
                out[lastDelayAt + 1] = static_cast<uint8_t>(lastDelayCs >> 8);
                continue;
            }
        }
        if (coding.size() >= window) writeOldest();
        const int32_t delayCs = prepared->delayCs;
        coding.push_back({WorkerPool::Shared().Submit([prepared, table, globalCodeBits] {
                              return CodeFrame(*prepared, prepared->global, globalCodeBits);
                          }),
                          delayCs});
    }
    while (!coding.empty()) writeOldest();
    out.push_back(0x3B);
    target.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void WriteIndexedGif(std::span<const IndexedFrame> frames, const OptimizedGifSettings& settings,
                     TStream& target) {
    IndexedFrameSpan sequence(frames);
    WriteIndexedGif(sequence, settings, target);
}

}  // namespace fw
