/*
 * Keeps shape pictures in one hash map in which an entry with a null image is only a sighting and
 * one with an image is a kept picture; sightings_ counts the former and bytes_ sums the charge of
 * the latter. Find adds a sighting on the first lookup of a key, reports worthKeeping on the next,
 * and returns the picture once Store has filled that entry. Store fills only entries that Find
 * created, going through Reserve, which drops pictures unused for a while, judged against the
 * frame counter that NextFrame advances.
 */
#include "flash/shape_image_cache.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace fw {

namespace {

// Keys seen without a picture are forgotten, all at once, past this many (movies that move
// everything all the time would otherwise grow the table without end).
constexpr std::size_t kMaxSightings = 8192;
// Pictures unused for this many frames (seconds of playing) may make room for new ones.
constexpr std::uint64_t kStaleFrames = 120;

// Memory a kept picture is charged: its pixels and the words it is kept by.
std::size_t Charge(const QImage& image, const std::vector<std::uint64_t>& content) {
    return static_cast<std::size_t>(image.sizeInBytes()) + content.size() * sizeof(std::uint64_t);
}

void Mix(std::size_t& seed, std::uint64_t value) {
    // Folds one word into the running seed, so that every part of the key changes the final hash.
    seed ^= std::hash<std::uint64_t>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::size_t ShapeImageCache::Hash::operator()(const Key& key) const {
    std::size_t seed = 0;
    // Packs the small fields into one word: kind from bit 48, id from bit 32, ratio from bit 16,
    // coverage in bit 0.
    Mix(seed, (std::uint64_t{key.kind} << 48) | (std::uint64_t{key.id} << 32) |
                  (std::uint64_t{key.ratio} << 16) | (key.coverage ? 1u : 0u));
    Mix(seed, key.contentHash);
    Mix(seed, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.area.width())) << 32) |
                  static_cast<std::uint32_t>(key.area.height()));
    // Doubles are hashed by their bit pattern.
    for (double v : key.transform) Mix(seed, std::bit_cast<std::uint64_t>(v));
    for (double v : key.color) Mix(seed, std::bit_cast<std::uint64_t>(v));
    return seed;
}

std::size_t ShapeImageCache::Pictures() const {
    // Every entry is either a sighting or a picture, so pictures are the rest.
    return entries_.size() - sightings_;
}

ShapeImageCache::Found ShapeImageCache::Find(const Key& key,
                                             std::span<const std::uint64_t> content) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        // Once the sightings reach the limit they are all dropped together, and kept pictures are
        // left in place.
        if (sightings_ >= kMaxSightings) {
            std::erase_if(entries_, [](const auto& entry) { return entry.second.image.isNull(); });
            sightings_ = 0;
        }
        // The first lookup of a key only records it, stamped with the current frame.
        entries_.emplace(key, Entry{QImage(), QPoint(), {}, frame_});
        ++sightings_;
        return {};
    }
    Entry& entry = it->second;
    entry.lastUsed = frame_;
    if (entry.image.isNull()) return {nullptr, QPoint(), true};
    // Lengths and words must both match, so an empty content only matches an empty one.
    if (!std::equal(content.begin(), content.end(), entry.content.begin(), entry.content.end()))
        return {};  // another picture whose key hashes alike
    return {&entry.image, entry.at, false};
}

void ShapeImageCache::Clear() {
    entries_.clear();
    bytes_ = 0;
    sightings_ = 0;
}

void ShapeImageCache::SetMaxBytes(std::size_t maxBytes) {
    maxBytes_ = maxBytes;
    if (bytes_ <= maxBytes_) return;
    // Over the new limit, every picture goes at once while sightings stay, so bytes_ drops back to
    // zero.
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.image.isNull(); });
    bytes_ = 0;
}

bool ShapeImageCache::Reserve(std::size_t bytes) {
    // No single picture may take more than half the budget: with the default 64 MiB, anything
    // above 32 MiB is refused.
    if (bytes > maxBytes_ / 2) return false;
    if (bytes_ + bytes <= maxBytes_) return true;
    // Stale pictures, least recently used first.
    std::vector<std::pair<std::uint64_t, const Key*>> stale;
    // Only pictures unused for more than kStaleFrames frames qualify: one last used at frame 10
    // becomes stale at frame 131.
    for (const auto& [key, entry] : entries_)
        if (!entry.image.isNull() && entry.lastUsed + kStaleFrames < frame_)
            stale.emplace_back(entry.lastUsed, &key);
    std::sort(stale.begin(), stale.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [lastUsed, key] : stale) {
        // Dropping stops as soon as the new picture fits.
        if (bytes_ + bytes <= maxBytes_) break;
        const auto it = entries_.find(*key);
        bytes_ -= Charge(it->second.image, it->second.content);
        entries_.erase(it);
    }
    // False when even dropping every stale picture leaves too little room.
    return bytes_ + bytes <= maxBytes_;
}

bool ShapeImageCache::Store(const Key& key, QImage image, QPoint at,
                            std::vector<std::uint64_t> content) {
    const auto it = entries_.find(key);
    // Only an entry that is still a sighting is filled, so a key must have gone through Find first
    // and is never stored twice.
    if (it == entries_.end() || !it->second.image.isNull() || image.isNull()) return false;
    const std::size_t size = Charge(image, content);
    if (!Reserve(size)) return false;
    it->second.image = std::move(image);
    it->second.at = at;
    it->second.content = std::move(content);
    bytes_ += size;
    // The entry has turned from a sighting into a picture.
    --sightings_;
    return true;
}

}  // namespace fw
