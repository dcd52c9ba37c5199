#pragma once
// Pictures of shapes (and static texts) as drawn in earlier frames, for those drawn again with
// the same device transform and colour transform. Playing movies loop: still artwork and
// repeating animation draw the same shapes at the same places frame after frame, and
// compositing a kept picture is far cheaper than filling and stroking the paths again.
//
// A picture is only kept for a shape seen before at that place, so one-off placements (moving
// objects) cost no more than drawing them directly. Memory is bounded; pictures not used lately
// go first.

#include <QImage>
#include <QPoint>
#include <QSize>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace fw {

class ShapeImageCache {
public:
    struct Key {
        std::uint8_t kind = 0;  // which kind of character the id names (shape, morph, text)
        std::uint16_t id = 0;
        std::uint16_t ratio = 0;            // morphs
        bool coverage = false;              // drawn as mask coverage
        std::array<double, 6> transform{};  // shape twips to device pixels
        std::array<double, 8> color{};      // colour transform: multipliers, then additions
        QSize area;                         // the frame the picture is clipped to
        // Hash of whatever else decides the picture (the tree under an object with filters);
        // the words themselves are kept with the picture and compared before it is used.
        std::uint64_t contentHash = 0;

        bool operator==(const Key&) const = default;
    };

    explicit ShapeImageCache(std::size_t maxBytes = kDefaultMaxBytes) : maxBytes_(maxBytes) {}

    struct Found {
        const QImage* image = nullptr;  // the kept picture, drawn at `at` in device pixels
        QPoint at;
        bool worthKeeping = false;  // no picture, but the key was seen before: keep one now
    };
    // Looks `key` up and notes that it was asked for; a picture kept with other `content` is
    // not found.
    Found Find(const Key& key, std::span<const std::uint64_t> content = {});
    // Makes room for a picture of `bytes`, dropping pictures not used for a while; false when
    // there is no room (pictures in use are kept rather than traded for new ones, which in a loop
    // larger than the cache would only replace each picture just before it is needed).
    bool Reserve(std::size_t bytes);
    // Keeps `image`, to be drawn at `at`; false when it did not fit.
    bool Store(const Key& key, QImage image, QPoint at, std::vector<std::uint64_t> content = {});
    // Marks the start of a new frame (pictures used lately are kept longest).
    void NextFrame() { ++frame_; }

    // Drops every picture and sighting.
    void Clear();

    // Lowers or raises the memory for pictures; pictures beyond it are dropped at once.
    void SetMaxBytes(std::size_t maxBytes);

    std::size_t Bytes() const { return bytes_; }
    std::size_t Pictures() const;

    static constexpr std::size_t kDefaultMaxBytes = std::size_t{64} << 20;

private:
    struct Hash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        QImage image;  // null: only seen so far
        QPoint at;
        std::vector<std::uint64_t> content;
        std::uint64_t lastUsed = 0;
    };

    std::unordered_map<Key, Entry, Hash> entries_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::size_t sightings_ = 0;  // entries without a picture
    std::uint64_t frame_ = 0;
};

}  // namespace fw
