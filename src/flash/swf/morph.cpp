#include "swf/morph.h"

namespace fw::swf {

Shape interpolateMorph(const MorphShape& morph, std::uint16_t) {
    Shape s;
    s.id = morph.id;
    return s;
}

} // namespace fw::swf
