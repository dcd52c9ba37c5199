// Any byte string as the action block of a movie's first frame (and of a sprite placed there):
// the machine runs it for a few ticks without crashing, hanging or growing without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "flash/swf/movie.h"
#include "flash/swf/player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::uint8_t version : {std::uint8_t{5}, std::uint8_t{8}}) {
        auto movie = std::make_shared<fw::swf::Movie>();
        movie->version = version;
        movie->frameSize = {0, 2000, 0, 2000};
        movie->frameRateRaw = 12 << 8;
        const auto code = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
        fw::swf::Sprite sprite;
        sprite.id = 1;
        sprite.timeline.frames.resize(2);
        sprite.timeline.frames[0].actionCode.push_back(code);
        movie->dictionary.emplace(1, sprite);
        movie->root.frames.resize(2);
        fw::swf::PlaceObject place;
        place.depth = 1;
        place.characterId = 1;
        place.name = "clip";
        place.clipActions.push_back({0x0002, 0, code});  // enterFrame
        movie->root.frames[0].displayTags.emplace_back(place);
        movie->root.frames[0].actionCode.push_back(code);
        movie->root.frames[1].initActions.push_back({1, code});
        fw::swf::Player player(movie);
        for (int i = 0; i < 3; ++i) player.Tick();
        (void)player.TakeTrace();
    }
    return 0;
}
