#pragma once
// TGIFFrame: one frame of a TGIFImage. It keeps its picture twice: the platform bitmap it was
// handed or last decoded (CachedBitmap), and a shared TGIFItem with its colour table and, once
// the writer has encoded it, its LZW data. Extension blocks written before the frame's image
// descriptor live in Blocks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_extension.h"
#include "gif/gif_records.h"
#include "platform/bitmap.h"
#include "platform/colors.h"
#include "platform/persistent.h"
#include "platform/shared_image.h"
#include "platform/types.h"

namespace fw {

class PackedBitmap;
class TCanvas;
class TGIFImage;
class TStream;

// Damaged raster data is decoded as far as it goes instead of being refused. Nothing changes it.
inline constexpr bool AcceptDamagedData = true;

class TGIFFrame : public TPersistent {
public:
    // A frame hosted by `host`, in the state ResetFrame leaves, without bitmap and blocks.
    explicit TGIFFrame(TGIFImage& host);
    ~TGIFFrame() override;

    std::string ClassName() const override { return "TGIFFrame"; }

    TGIFImage& Host() const { return host_; }

    // Drops the item for a new empty one and resets Origin, Damaged, IsGray, KeyColor (clNone),
    // DelayMs, Disposal and OwnTable; the bitmap and the blocks stay.
    void ResetFrame();

    // The frame's picture: the cached bitmap when it holds an image (inflated when packed),
    // otherwise one decoded from the encoded data (an empty bitmap when there is none). Never null; the frame keeps it.
    // A failing decode raises and leaves an empty bitmap, so the next call tries again.
    TBitmap* FrameBitmap() const;
    // The same bitmap as a shared pointer, for holders that must keep it alive after the frame
    // replaces or frees it.
    std::shared_ptr<TBitmap> FrameBitmapShared() const;
    // The cached bitmap as it is (inflated when packed), without decoding; may be null.
    const std::shared_ptr<TBitmap>& CachedBitmap() const;
    void SetCachedBitmap(std::shared_ptr<TBitmap> bitmap);

    // Packing, for a recording held in memory: the cached bitmap is kept deflated at its depth
    // (PackedBitmap) and inflated again when it is asked for. An inflated bitmap is for reading
    // (to change the picture, set a new one); PackBitmap() lets it go again, deflating only when
    // there is no packed copy yet. Raises std::bad_alloc when memory runs out, the frame as it was.
    void PackBitmap();
    bool BitmapPacked() const { return packed_ != nullptr; }
    // A packed frame lets go of the bitmap inflated for reading (a whole frame keeps its own).
    void ReleaseInflated() const {
        if (packed_) cachedBitmap_.reset();
    }
    // Bytes the frame's picture holds: packed, or the whole cached bitmap (and the inflated one
    // beside a packed copy).
    std::uint64_t HeldBytes() const;

    // 0 when there is neither a bitmap nor encoded data; else the size of FrameBitmap.
    int32_t FrameWidth() const;
    int32_t FrameHeight() const;

    // The shared record with colour table, extent and encoded data.
    TGIFItem& Item() const { return *item_; }
    // True when both frames hold the same item record.
    bool SharesItemWith(const TGIFFrame& other) const { return item_.Get() == other.item_.Get(); }
    // Gives the frame a new empty item, dropping its reference on the old one.
    void RenewItem();

    // Display time in milliseconds. Setting a new value notifies the host; a non-zero one also
    // makes the image GIF89a.
    uint16_t DelayMs() const { return delayMs_; }
    void SetDelayMs(uint16_t value);
    // Colour written as the transparent colour; clNone = none. Setting a new value notifies the
    // host; a value other than clNone also makes the image GIF89a.
    TColor KeyColor() const { return keyColor_; }
    void SetKeyColor(TColor value);

    // Left and top on the logical screen. Plain stores: the recorder never moves frames.
    TPoint Origin() const { return origin_; }
    void SetOrigin(TPoint value) { origin_ = value; }
    // GIF disposal method 0..7 (plain store).
    uint8_t Disposal() const { return disposal_; }
    void SetDisposal(uint8_t value) { disposal_ = static_cast<uint8_t>(value & 7u); }
    // Written with a local colour table (the item's Colors) instead of the global one.
    bool OwnTable() const { return ownTable_; }
    void SetOwnTable(bool value) { ownTable_ = value; }
    // The frame has been turned into gray levels.
    bool IsGray() const { return isGray_; }
    void SetIsGray(bool value) { isGray_ = value; }
    // The raster data was truncated or corrupt when decoded.
    bool Damaged() const { return damaged_; }

    // Extension blocks written before the image descriptor, in list order.
    TExtensionList& Blocks() { return blocks_; }
    const TExtensionList& Blocks() const { return blocks_; }

    // The lines of the frame's comment block. With create, a missing block (appended) and a
    // missing line list are made; without, null when there is no block or it has no line list.
    std::vector<std::string>* RemarkLines(bool create);
    const std::vector<std::string>* RemarkLines() const;

    // Null resets the frame and frees its bitmap; another frame is shared (item, bitmap copy,
    // delay, key colour, disposal, flags, comment lines); an image gives its active frame (or
    // frame 0); any other graphic is copied into a new bitmap. Not a graphic: assignment error.
    // Every copy ends by updating the host's screen size.
    void CopyFrom(const TPersistent* source) override;
    // Frames and images take a copy of this frame; other graphics get FrameBitmap, and a bitmap
    // also the key colour as its transparent colour.
    void CopyTo(TPersistent& dest) const override;

    // Draws FrameBitmap stretched into rect, leaving out KeyColor pixels when useKey is set.
    void DrawFrame(TCanvas& canvas, const TRect& rect, bool useKey) const;

    // Writes a complete BMP file image of the encoded frame into target (emptied first; position
    // 0 afterwards): bottom-up rows at 1, 4 or 8 bits, 2^bits palette entries.
    void DecodeToDib(TStream& target) const;

    // Turns the frame into gray levels; with force an unencoded frame is encoded at once.
    void MakeGrayscale(bool force);

private:
    TGIFImage& host_;
    mutable std::shared_ptr<TBitmap> cachedBitmap_;
    // Shared by copies of the frame: never changed, only replaced.
    std::shared_ptr<const PackedBitmap> packed_;
    TSharedRef<TGIFItem> item_;
    TExtensionList blocks_;
    TPoint origin_;
    mutable bool damaged_ = false;
    bool isGray_ = false;
    TColor keyColor_ = clNone;
    uint16_t delayMs_ = 0;
    uint8_t disposal_ = 0;
    bool ownTable_ = false;
};

}  // namespace fw
