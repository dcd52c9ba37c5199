/*
 * Parses a RIFF buffer into a tree of chunks. WalkRiff reads the whole buffer, RIFF and LIST
 * chunks are descended into, and Child and All find children by chunk id or list type. Malformed
 * input throws instead of being read past its end.
 */
#include "tests/avi/riff_walk.h"

#include <stdexcept>

namespace fw::test {

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    // Little-endian read that throws when the four bytes pass the end.
    if (at + 4 > b.size()) throw std::out_of_range("U32At");
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    if (at + 2 > b.size()) throw std::out_of_range("U16At");
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

namespace {
std::vector<RiffNode> WalkRange(const std::vector<std::uint8_t>& file, std::uint64_t pos,
                                std::uint64_t end) {
    std::vector<RiffNode> nodes;
    // A chunk is 8 header bytes, its body, and one pad byte when the size is odd. For example,
    // size 7 at 12 moves pos to 12 + 8 + 7 + 1 = 28.
    while (pos + 8 <= end) {
        RiffNode n;
        n.Id.assign(reinterpret_cast<const char*>(&file[pos]), 4);
        n.Size = U32At(file, pos + 4);
        n.Offset = pos;
        const std::uint64_t bodyEnd = pos + 8 + n.Size;
        if (bodyEnd > end) throw std::runtime_error("chunk " + n.Id + " runs past its parent");
        if (n.Id == "RIFF" || n.Id == "LIST") {
            n.Type.assign(reinterpret_cast<const char*>(&file[pos + 8]), 4);
            n.DataOffset = pos + 12;
            n.Children = WalkRange(file, pos + 12, bodyEnd);
        } else {
            n.DataOffset = pos + 8;
        }
        const std::uint64_t pad = n.Size & 1;
        nodes.push_back(std::move(n));
        pos = bodyEnd + pad;
    }
    // The last chunk, pad included, must end exactly at end.
    if (pos != end) throw std::runtime_error("stray bytes at the end of a list");
    return nodes;
}
}  // namespace

std::vector<RiffNode> WalkRiff(const std::vector<std::uint8_t>& file) {
    return WalkRange(file, 0, file.size());
}

const RiffNode* RiffNode::Child(const std::string& name, int n) const {
    for (const RiffNode& c : Children)
        if ((c.Id == name || c.Type == name) && n-- == 0) return &c;
    return nullptr;
}

std::vector<const RiffNode*> RiffNode::All(const std::string& name) const {
    std::vector<const RiffNode*> out;
    for (const RiffNode& c : Children)
        if (c.Id == name || c.Type == name) out.push_back(&c);
    return out;
}

}  // namespace fw::test
