/*
 * Maps extension kinds to their label bytes, copies extension blocks, and finds a block in a
 * frame's list.
 */
#include "gif/gif_extension.h"

#include "platform/exceptions.h"

namespace fw {

uint8_t ExtensionLabel(ExtensionKind kind) {
    switch (kind) {
    case ExtensionKind::ControlBlock:
        return 0xF9;
    case ExtensionKind::TextBlock:
        return 0x01;
    case ExtensionKind::AppBlock:
        return 0xFF;
    case ExtensionKind::NoteBlock:
        return 0xFE;
    }
    // Reached only for a value outside the enumerators, which gets the control block's label.
    return 0xF9;
}

void TExtension::CopyFrom(const TPersistent* source) {
    const auto* other = dynamic_cast<const TExtension*>(source);
    if (other == nullptr) {
        RaiseAssignError(source == nullptr ? "nil" : source->ClassName(), ClassName());
    }
    if (other == this) return;
    Kind = other->Kind;
    Fixed = other->Fixed;
    // When the source has no lines, this block keeps its own.
    if (other->Lines) Lines = other->Lines;
}

TExtension* FindBlock(const TExtensionList& blocks, ExtensionKind kind) {
    // Searched from the end so that the last block wins; null entries are skipped.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (*it && (*it)->Kind == kind) return it->get();
    }
    return nullptr;
}

}  // namespace fw
