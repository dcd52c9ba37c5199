#pragma once
// A sink in place of the audio device: it keeps every sample it is given, so a test sees exactly
// what a player sent and how much of it.
#include "audio/audio_sink.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw::test {

struct SinkRecord {
    std::vector<std::int16_t> samples;  // interleaved stereo, in the order written
    int resets = 0;

    std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
};

class CountingSink final : public audio::AudioSink {
public:
    explicit CountingSink(std::shared_ptr<SinkRecord> record) : record_(std::move(record)) {}
    bool Live() const override { return false; }
    std::int64_t FreeFrames() const override { return INT64_MAX; }
    std::int64_t Write(std::span<const std::int16_t> samples) override {
        record_->samples.insert(record_->samples.end(), samples.begin(), samples.end());
        return static_cast<std::int64_t>(samples.size() / 2);
    }
    std::int64_t PlayedFrames() const override { return record_->Frames(); }
    void Suspend() override {}
    void Resume() override {}
    void Reset() override { ++record_->resets; }

private:
    std::shared_ptr<SinkRecord> record_;
};

}  // namespace fw::test

namespace fw::test {

// A stand-in for the audio device: live, with a buffer of `capacity` frames, playing exactly as
// far as the test moves `played`.
struct DeviceRecord {
    std::vector<std::int16_t> samples;  // written since the last reset
    std::int64_t played = 0;
    std::int64_t capacity = 8820;
    bool suspended = false;

    std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
};

class ScriptedDevice final : public audio::AudioSink {
public:
    explicit ScriptedDevice(std::shared_ptr<DeviceRecord> record) : record_(std::move(record)) {}
    bool Live() const override { return true; }
    std::int64_t FreeFrames() const override {
        return record_->capacity - (record_->Frames() - PlayedFrames());
    }
    std::int64_t Write(std::span<const std::int16_t> samples) override {
        const std::int64_t n =
            std::min(FreeFrames(), static_cast<std::int64_t>(samples.size() / 2));
        record_->samples.insert(record_->samples.end(), samples.begin(), samples.begin() + n * 2);
        return n;
    }
    std::int64_t PlayedFrames() const override {
        return std::min(record_->played, record_->Frames());
    }
    void Suspend() override { record_->suspended = true; }
    void Resume() override { record_->suspended = false; }
    void Reset() override {
        record_->samples.clear();
        record_->played = 0;
    }

private:
    std::shared_ptr<DeviceRecord> record_;
};

}  // namespace fw::test
