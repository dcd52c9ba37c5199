/*
 * Works out the size of the recorded frames from the source's own size and the command-line
 * options. A given width and height are used as they are. Otherwise one given side scales the
 * other by the same factor, a --fit box scales the whole picture to fit inside it, and with none
 * of these the natural size stands. Every result except an explicit width and height is checked
 * against kMaxSide.
 */
#include "cli/output_size.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fw::cli {

namespace {

std::string Text(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// Rounds to the nearest whole number and never goes below 1: a 1000x10 source at width 50 gives a
// height of round(0.5) = 1, not 0.
int Scaled(int side, double factor) {
    return static_cast<int>(std::max(1.0, std::round(static_cast<double>(side) * factor)));
}

}  // namespace

QSize OutputSize(QSize natural, const ConvertOptions& options) {
    if (options.width && options.height) return {*options.width, *options.height};
    if (natural.width() <= 0 || natural.height() <= 0)
        throw std::runtime_error("the source has no size of its own (" + Text(natural) +
                                 "); give --width and --height");
    QSize size = natural;
    if (options.width) {
        size = {*options.width, Scaled(natural.height(), double(*options.width) / natural.width())};
    } else if (options.height) {
        size = {Scaled(natural.width(), double(*options.height) / natural.height()),
                *options.height};
    } else if (options.fit) {
        // The smaller ratio keeps both sides inside the box, and the min below stops rounding from
        // passing it. For example, 1920x1080 in a 640x640 box gives a factor of 1/3, so the result
        // is 640x360.
        const double factor = std::min(double(options.fit->width) / natural.width(),
                                       double(options.fit->height) / natural.height());
        size = {std::min(options.fit->width, Scaled(natural.width(), factor)),
                std::min(options.fit->height, Scaled(natural.height(), factor))};
    }
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        throw std::runtime_error("the output would be " + Text(size) + " (the source is " +
                                 Text(natural) + "), more than " + std::to_string(kMaxSide) +
                                 " on a side; give --fit WxH or a smaller --width or --height");
    return size;
}

}  // namespace fw::cli
