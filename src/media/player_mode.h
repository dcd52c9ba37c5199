#pragma once

namespace fw {

// The modes the player reports, in the order of the classic media-control status modes
// (not ready, stop, play, record, seek, pause, open). With no video open the mode is ModeNotReady.
enum class PlayerMode {
    ModeNotReady,
    ModeStopped,
    ModePlaying,
    ModeRecording,
    ModeSeeking,
    ModePaused,
    ModeOpen,
};

}  // namespace fw
