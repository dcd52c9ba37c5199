/*
 * Keeps one process-wide notice handler in a function-local static made on first use; setting it
 * swaps in the new one, and showing calls it only when one is set.
 */
#include "codec/conversion_notice.h"

#include <utility>

namespace fw {
namespace {

ConversionNoticeHandler& Handler() {
    static ConversionNoticeHandler handler;
    return handler;
}

}  // namespace

ConversionNoticeHandler SetConversionNoticeHandler(ConversionNoticeHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

void ShowConversionNotice(const std::string& message) {
    if (Handler()) {
        Handler()(message);
    }
}

}  // namespace fw
