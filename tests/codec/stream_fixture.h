// Streams and a progress recorder for the codec tests.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/streams.h"
#include "platform/types.h"

namespace fw::test {

std::vector<std::uint8_t> StreamBytes(const TMemoryStream& stream);
void LoadStream(TMemoryStream& stream, const std::vector<std::uint8_t>& bytes);  // position 0

// A memory stream that refuses every write once `capacity` bytes have been written.
class FailingStream : public TMemoryStream {
public:
    explicit FailingStream(std::int64_t capacity) : capacity_(capacity) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override;

private:
    std::int64_t capacity_;
};

struct ProgressEvent {
    ProgressStage stage;
    int percent;
    std::string message;
    bool operator==(const ProgressEvent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ProgressEvent& e);

// Records every notification; throws EAbort("stop") at the n-th Running one when asked to.
struct ProgressLog {
    std::vector<ProgressEvent> events;
    int throwAtRunning = 0;
    ProgressCallback Callback();
};

}  // namespace fw::test
