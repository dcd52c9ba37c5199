#pragma once
// Writing a TGIFImage as a GIF file, and the encoding steps that bring its frames up to date.
//
// The file is assembled in one memory buffer and handed to the target in a single write, so
// nothing reaches the target when a step fails; a target that takes fewer bytes raises
// EWriteError.

namespace fw {

class TGIFFrame;
class TGIFImage;
class TMemoryStream;
class TStream;

// Writes the whole image: header, logical screen, global table, looping extension, the frames
// with their blocks, the comment and the trailer. Frames without encoded data are encoded first.
// No frames: EInvalidGraphicOperation, and nothing is written.
void WriteGif(TGIFImage& image, TStream& target);

// For each frame: encodes it when it has no encoded data, then SyncControlBlock.
void EncodePendingFrames(TGIFImage& image);

// Encodes the frame's cached bitmap: palettised depths with their own palette, the others reduced
// to 256 colours (popularity, or gray levels for a gray frame).
void EncodeFromBitmap(TGIFFrame& frame);

// Encodes a BMP file image of 1, 4 or 8 bits (40-byte info header, 2^bits colours, rows bottom-up)
// into the frame's item: colour table, table bits, LZW data, extent. The first frame encoded while
// the image has no global table gives it its table.
void StoreDib(TGIFFrame& frame, TMemoryStream& bmp);

// Brings the frame's graphic control block in line with its delay, key colour and disposal
// (making one when needed), and removes comment blocks without lines.
void SyncControlBlock(TGIFFrame& frame);

}  // namespace fw
