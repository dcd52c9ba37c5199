#include "flash/layer_pool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace fw {

namespace {

// Idle buffers beyond this many bytes are freed rather than kept: enough for the layers of a
// large frame, bounded when a damaged movie once needed many.
constexpr std::size_t kMaxIdleBytes = std::size_t{64} << 20;

// Animated objects change their bounds from frame to frame; rounding capacities up lets a
// buffer serve the slightly larger layer of the next frame.
std::size_t RoundedCapacity(std::size_t pixels) {
    std::size_t step = 1024;
    while (step * 8 < pixels) step *= 2;
    return (pixels + step - 1) / step * step;
}

}  // namespace

struct LayerPool::State {
    struct Buffer {
        std::unique_ptr<std::uint32_t[]> pixels;
        std::size_t capacity = 0;  // in pixels
    };
    std::vector<Buffer> idle;
    std::size_t idleBytes = 0;

    void GiveBack(Buffer buffer) {
        const std::size_t bytes = buffer.capacity * sizeof(std::uint32_t);
        if (bytes > kMaxIdleBytes) return;
        // Keep the larger buffers: they serve every smaller request too.
        while (idleBytes + bytes > kMaxIdleBytes && !idle.empty()) {
            auto smallest =
                std::min_element(idle.begin(), idle.end(), [](const Buffer& a, const Buffer& b) {
                    return a.capacity < b.capacity;
                });
            if (smallest->capacity >= buffer.capacity) return;
            idleBytes -= smallest->capacity * sizeof(std::uint32_t);
            idle.erase(smallest);
        }
        idleBytes += bytes;
        idle.push_back(std::move(buffer));
    }
};

// What an image made by the pool carries to its cleanup: the buffer and where to return it.
struct LayerPool::Lent {
    std::weak_ptr<State> pool;
    State::Buffer buffer;
};

void LayerPool::ReturnLent(void* info) {
    // Adopted back from the image that carried it.
    std::unique_ptr<Lent> lent(static_cast<Lent*>(info));
    if (auto pool = lent->pool.lock()) pool->GiveBack(std::move(lent->buffer));
}

LayerPool::LayerPool() : state_(std::make_shared<State>()) {}

LayerPool::~LayerPool() = default;

std::size_t LayerPool::IdleBytes() const {
    return state_->idleBytes;
}

QImage LayerPool::Acquire(QSize size) {
    if (size.isEmpty()) return {};
    const auto width = static_cast<std::size_t>(size.width());
    const auto height = static_cast<std::size_t>(size.height());
    if (width > static_cast<std::size_t>(std::numeric_limits<int>::max()) / sizeof(std::uint32_t) ||
        height > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t) / width)
        return {};
    const std::size_t pixels = width * height;

    // The smallest idle buffer that fits.
    auto& idle = state_->idle;
    auto best = idle.end();
    for (auto it = idle.begin(); it != idle.end(); ++it)
        if (it->capacity >= pixels && (best == idle.end() || it->capacity < best->capacity))
            best = it;
    State::Buffer buffer;
    if (best != idle.end()) {
        buffer = std::move(*best);
        idle.erase(best);
        state_->idleBytes -= buffer.capacity * sizeof(std::uint32_t);
    } else {
        buffer.capacity = RoundedCapacity(pixels);
        buffer.pixels.reset(new (std::nothrow) std::uint32_t[buffer.capacity]);
        if (!buffer.pixels) return {};
    }
    std::memset(buffer.pixels.get(), 0, pixels * sizeof(std::uint32_t));

    auto* data = reinterpret_cast<uchar*>(buffer.pixels.get());
    auto lent = std::make_unique<Lent>(Lent{state_, std::move(buffer)});
    QImage image(data, size.width(), size.height(),
                 static_cast<qsizetype>(width * sizeof(std::uint32_t)),
                 QImage::Format_ARGB32_Premultiplied, ReturnLent, lent.get());
    if (image.isNull()) return {};  // `lent` frees the buffer
    lent.release();                 // now owned by the image's cleanup
    return image;
}

}  // namespace fw
