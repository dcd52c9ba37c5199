#pragma once
// The messages of the modules without Qt (gif, codec, avi) in the user's language. Those modules
// raise their fixed texts; the text is the key under which the catalogues hold its translation.

#include <QString>

#include <string>

namespace fw {

// `message` translated when the catalogues know it (or its pattern), otherwise as it is.
QString CoreMessageText(const std::string& message);

}  // namespace fw
