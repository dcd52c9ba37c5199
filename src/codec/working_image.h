// Row access to the 24-bit working image that a reduction method overwrites with 8-bit rows.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>

#include "codec/dib_rows.h"
#include "platform/dib_headers.h"

namespace fw {

struct WorkingImage {
    WorkingImage(const BITMAPINFOHEADER& header, std::span<std::uint8_t> pixels)
        : width(static_cast<std::uint32_t>(header.biWidth < 0 ? 0 : header.biWidth)),
          height(static_cast<std::uint32_t>(dib::RowCount(header.biHeight))),
          inputStride(dib::RowStride(header.biWidth, 24)),
          outputStride(dib::RowStride(header.biWidth, 8)), data(pixels.data()) {
        if (height > 0 && pixels.size() / height < inputStride) {
            throw std::invalid_argument("working image smaller than the rows of the header");
        }
    }

    // Row y in memory order: row 0 is the bottom row of the picture.
    const std::uint8_t* InputRow(std::uint32_t y) const { return data + y * inputStride; }
    std::uint8_t* OutputRow(std::uint32_t y) const { return data + y * outputStride; }

    std::uint32_t width;
    std::uint32_t height;
    std::size_t inputStride;
    std::size_t outputStride;
    std::uint8_t* data;
};

}  // namespace fw
