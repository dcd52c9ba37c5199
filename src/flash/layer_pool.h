#pragma once
// Pixel buffers for the renderer's offscreen layers (mask coverages, masked runs, blend modes).
// Such layers come and go many times per frame; a fresh buffer of that size costs a page fault
// per 4 KiB page on first touch, which outweighed the drawing itself. The pool keeps buffers and
// hands them out again as images that give their buffer back when the last copy goes away.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw {

class LayerPool {
public:
    LayerPool();
    ~LayerPool();
    LayerPool(const LayerPool&) = delete;
    LayerPool& operator=(const LayerPool&) = delete;

    // A transparent premultiplied ARGB image of `size`; null when the size is empty or too large.
    // It may outlive the pool: its buffer is then freed with it.
    QImage Acquire(QSize size);

    // Bytes held by buffers waiting for reuse.
    std::size_t IdleBytes() const;

private:
    struct State;
    struct Lent;
    // Cleanup of an image made by the pool: gives its buffer back, or frees it when the pool is gone.
    static void ReturnLent(void* info);

    std::shared_ptr<State> state_;
};

}  // namespace fw
