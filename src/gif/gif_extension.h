#pragma once
// TExtension: one extension block of a frame (graphic control, plain text, application, comment).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/persistent.h"

namespace fw {

enum class ExtensionKind : uint8_t { ControlBlock = 0, TextBlock = 1, AppBlock = 2, NoteBlock = 3 };

// The label byte that follows the extension introducer 0x21 in a file.
uint8_t ExtensionLabel(ExtensionKind kind);

class TExtension : public TPersistent {
public:
    explicit TExtension(ExtensionKind kind = ExtensionKind::ControlBlock) : Kind(kind) {}
    std::string ClassName() const override { return "TExtension"; }

    ExtensionKind Kind;
    // The data sub-blocks after the fixed part, one string per sub-block; for a comment its text.
    // Absent and empty both write just the terminator.
    std::optional<std::vector<std::string>> Lines;
    // The fixed part as the file holds it after the label, starting with its block-size byte.
    std::array<uint8_t, 13> Fixed{};

    // Takes Kind and Fixed, and the lines when the source has any; only from another TExtension.
    void CopyFrom(const TPersistent* source) override;
};

using TExtensionList = std::vector<std::unique_ptr<TExtension>>;

// The last block of that kind in the list, or null.
TExtension* FindBlock(const TExtensionList& blocks, ExtensionKind kind);

}  // namespace fw
