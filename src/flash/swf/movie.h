#pragma once
// A whole SWF movie read into memory: header, dictionary of characters and the main timeline.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "flash/swf/bitmap.h"
#include "flash/swf/button.h"
#include "flash/swf/font.h"
#include "flash/swf/morph.h"
#include "flash/swf/shape.h"
#include "flash/swf/sound.h"
#include "flash/swf/timeline.h"
#include "flash/swf/types.h"
#include "flash/swf/video.h"

namespace fw::swf {

using Character =
    std::variant<Shape, MorphShape, Bitmap, Font, Text, EditText, Button, Sprite, VideoStream>;

enum class Compression : std::uint8_t { None, Zlib, Lzma };

struct Movie {
    std::uint8_t version = 0;
    Compression compression = Compression::None;
    std::uint32_t declaredFileLength = 0;  // header's FileLength
    Rect frameSize;                        // the stage in twips
    std::uint16_t frameRateRaw = 0;        // 8.8 fixed point as stored
    std::uint16_t declaredFrameCount = 0;
    Rgba backgroundColor{255, 255, 255, 255};  // first SetBackgroundColor, white without one
    bool hasBackgroundColor = false;
    bool actionScript3 = false;  // FileAttributes: DoAction contents must be ignored
    bool useNetwork = false;     // FileAttributes: a local file may reach the network
    Timeline root;
    std::unordered_map<std::uint16_t, Character> dictionary;  // first definition of an id wins
    // ExportAssets: linkage name -> character id (attachMovie, registerClass).
    std::vector<std::pair<std::string, std::uint16_t>> exports;
    std::unordered_map<std::uint16_t, Sound> sounds;  // DefineSound by id, first one wins
    std::vector<std::string> warnings;                // damaged tags that were dropped (bounded)

    double FrameRate() const { return frameRateRaw / 256.0; }
    const Character* FindCharacter(std::uint16_t id) const;
    const Sound* FindSound(std::uint16_t id) const {
        auto it = sounds.find(id);
        return it == sounds.end() ? nullptr : &it->second;
    }
    template <class T>
    const T* Find(std::uint16_t id) const {
        const Character* c = FindCharacter(id);
        return c ? std::get_if<T>(c) : nullptr;
    }
};

}  // namespace fw::swf
