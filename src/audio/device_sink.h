#pragma once
// The audio device through Qt Multimedia: samples pushed into a QAudioSink.
#include <memory>

#include "audio/audio_sink.h"

namespace fw::audio {

// The default output device playing 44.1 kHz stereo 16-bit sound, or null when there is none
// (a server, a machine without sound) or it refuses the format. Never shows or logs an error:
// the caller then plays silently.
std::unique_ptr<AudioSink> OpenDeviceSink();

}  // namespace fw::audio
