#include "audio/device_sink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QtGlobal>

#include <algorithm>

namespace fw::audio {

namespace {

// What the device buffers: enough to ride out a late timer, little enough for sound to follow a
// seek at once.
constexpr int kBufferMs = 120;
constexpr std::int64_t kFrameBytes = 2 * kChannels;

class DeviceSink final : public AudioSink {
public:
    DeviceSink(const QAudioDevice& device, const QAudioFormat& format)
        : sink_(std::make_unique<QAudioSink>(device, format)) {
        sink_->setBufferSize(static_cast<qsizetype>(kRate * kBufferMs / 1000 * kFrameBytes));
    }
    ~DeviceSink() override { sink_->stop(); }

    bool Open() {
        io_ = sink_->start();
        return io_ && sink_->error() == QAudio::NoError;
    }

    bool Live() const override { return true; }
    std::int64_t FreeFrames() const override {
        return io_ ? std::max<qsizetype>(sink_->bytesFree(), 0) / kFrameBytes : 0;
    }
    std::int64_t Write(std::span<const std::int16_t> samples) override {
        if (!io_) return 0;
        const qint64 wrote = io_->write(reinterpret_cast<const char*>(samples.data()),
                                        static_cast<qint64>(samples.size_bytes()));
        if (wrote <= 0) return 0;
        written_ += wrote / kFrameBytes;
        return wrote / kFrameBytes;
    }
    std::int64_t PlayedFrames() const override {
        // What the device consumed, never more than we gave it.
        const auto played = sink_->processedUSecs() * kRate / 1000000 - base_;
        return std::clamp<std::int64_t>(played, 0, written_);
    }
    void Suspend() override { sink_->suspend(); }
    void Resume() override {
        if (sink_->state() == QAudio::SuspendedState) sink_->resume();
    }
    void Reset() override {
        // A restarted sink drops its buffer; the processed count runs on, so it is taken as base.
        sink_->stop();
        io_ = sink_->start();
        base_ = sink_->processedUSecs() * kRate / 1000000;
        written_ = 0;
    }

private:
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;  // owned by the sink
    std::int64_t base_ = 0;
    std::int64_t written_ = 0;
};

QtMessageHandler previousHandler = nullptr;

// The sound server's absence is the normal case on a server: Qt's note of its failed connection
// is dropped, every other message passes on.
void QuietAboutMissingServer(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (message.startsWith(QLatin1String("PulseAudioService:"))) return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

QAudioDevice DefaultDevice() {
    previousHandler = qInstallMessageHandler(QuietAboutMissingServer);
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(previousHandler);
    return device;
}

}  // namespace

std::unique_ptr<AudioSink> OpenDeviceSink() {
    const QAudioDevice device = DefaultDevice();
    if (device.isNull()) return nullptr;
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return nullptr;
    auto sink = std::make_unique<DeviceSink>(device, format);
    if (!sink->Open()) return nullptr;
    return sink;
}

}  // namespace fw::audio
