#pragma once
// A small RIFF tree reader for checking the layout of written files in tests.
#include <cstdint>
#include <string>
#include <vector>

namespace fw::test {

struct RiffNode {
    std::string Id;                // chunk id, or "RIFF"/"LIST"
    std::string Type;              // list type ("AVI ", "movi", ...) for RIFF and LIST
    std::uint64_t Offset = 0;      // of the chunk header
    std::uint64_t DataOffset = 0;  // of the payload (after the list type for lists)
    std::uint32_t Size = 0;        // the size field
    std::vector<RiffNode> Children;
    // The n-th child whose id, or list type for lists, is name.
    const RiffNode* Child(const std::string& name, int n = 0) const;
    std::vector<const RiffNode*> All(const std::string& name) const;
};

// The top-level RIFF parts of a file; throws on a malformed tree.
std::vector<RiffNode> WalkRiff(const std::vector<std::uint8_t>& file);

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::uint64_t at);
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::uint64_t at);

}  // namespace fw::test
