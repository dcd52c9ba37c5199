// The information message of a colour conversion that cannot go on.
//
// Nothing below the application shows a message box, so the application registers a handler that
// sets the normal mouse pointer and shows the message in a modal information box with one OK
// button. The conversion calls it and then ends with the silent EAbort. Without a handler the
// message is dropped and the EAbort still unwinds.
#pragma once
#include <functional>
#include <string>

namespace fw {

using ConversionNoticeHandler = std::function<void(const std::string& message)>;

// Replaces the handler; an empty one removes it. Returns the previous handler.
ConversionNoticeHandler SetConversionNoticeHandler(ConversionNoticeHandler handler);

// Calls the handler, if any, with `message`.
void ShowConversionNotice(const std::string& message);

}  // namespace fw
