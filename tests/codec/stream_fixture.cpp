/*
 * Test helpers around TMemoryStream: loading and reading back bytes, a stream whose writes fail
 * past a byte budget, and a progress recorder that can abort.
 */
#include "tests/codec/stream_fixture.h"

namespace fw::test {

std::vector<std::uint8_t> StreamBytes(const TMemoryStream& stream) {
    return stream.Bytes();
}

void LoadStream(TMemoryStream& stream, const std::vector<std::uint8_t>& bytes) {
    // Clearing first keeps earlier contents from trailing the new bytes.
    stream.Clear();
    if (!bytes.empty()) {
        stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
    stream.SetPosition(0);
}

std::int64_t FailingStream::Write(const void* buffer, std::int64_t count) {
    // A write that would cross the budget is refused whole, returning zero; capacity 0 fails on
    // the first byte.
    if (Size() + count > capacity_) {
        return 0;
    }
    return TMemoryStream::Write(buffer, count);
}

std::ostream& operator<<(std::ostream& out, const ProgressEvent& e) {
    return out << "{" << static_cast<int>(e.stage) << ", " << e.percent << ", \"" << e.message
               << "\"}";
}

ProgressCallback ProgressLog::Callback() {
    return [this](ProgressStage stage, std::uint8_t percent, const std::string& message) {
        events.push_back({stage, percent, message});
        // The event is recorded before the throw; with throwAtRunning 2, the second Running event
        // throws.
        if (stage == ProgressStage::Running && throwAtRunning > 0 && --throwAtRunning == 0) {
            throw EAbort("stop");
        }
    };
}

}  // namespace fw::test
