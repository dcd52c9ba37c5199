// Any byte string: ReadMovie either throws SwfError or returns a movie that plays, scripts and
// all: the player runs the movie's actions (frame actions, init actions, clip events) with the
// ActionScript machine for a bounded number of ticks, so that the corpus's scripted movies take
// the machine through whole movies as avm1_actions does through single action blocks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "flash/swf/error.h"
#include "flash/swf/player.h"
#include "flash/swf/reader.h"

namespace {

std::size_t Walk(const fw::swf::DisplayList& list) {
    std::size_t n = 0;
    for (const auto& [depth, obj] : list) {
        n += 1 + Walk(obj.Children());
        if (const auto* morph = obj.As<fw::swf::MorphShape>())
            n += fw::swf::InterpolateMorph(*morph, obj.ratio).records.size();
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<const fw::swf::Movie> movie;
    try {
        movie = std::make_shared<const fw::swf::Movie>(
            fw::swf::ReadMovie(std::span<const std::uint8_t>(data, size)));
    } catch (const fw::swf::SwfError&) {
        return 0;
    }
    fw::swf::Player player(movie);
    player.SetRandomSeed(1);  // the same input takes the same path
    volatile std::size_t seen = Walk(player.GetDisplayList());
    for (int i = 0; i < 6; ++i) {
        player.Tick();
        seen = seen + Walk(player.GetDisplayList()) + player.TakeTrace().size();
    }
    player.GotoFrame(0);
    seen = seen + Walk(player.GetDisplayList()) + player.TakeTrace().size();
    return 0;
}
