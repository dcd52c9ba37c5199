#pragma once
// Bounds of placed objects for scripts (_width, getBounds, hitTest): the characters' declared
// rectangles (shapes with their strokes, texts, morphs at their ratio) carried through the
// matrices of the nested objects.
#include "flash/swf/player.h"

namespace fw::swf {

struct BoundsBox {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // twips
    bool empty = true;
    void Add(double x, double y);
    void Add(const BoundsBox& other);
};

// The object's content (its character or children, not its own matrix) mapped by toSpace.
BoundsBox ContentBounds(const DisplayObject& object, const Matrix& toSpace);
// Inverse of an affine matrix; the identity when it has none.
Matrix Inverse(const Matrix& m);

}  // namespace fw::swf
