#pragma once
// Bounds of placed objects for scripts (_width, getBounds, hitTest): the characters' declared
// rectangles (shapes with their strokes, texts, morphs at their ratio) carried through the
// matrices of the nested objects.
#include <utility>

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
// The box (an object's content bounds) through the object's matrix m: each corner mapped as
// the player maps points forward, each product in whole twips, then boxed.
BoundsBox PlacedBox(const BoundsBox& box, const Matrix& m);
// The box's corners carried to the stage by toStage, each stage point then through fromStage
// (a target's inverse stage matrix), boxed there: the corners are not boxed on the way, so
// a rotation there and back does not inflate the box.
BoundsBox BoxInSpace(const BoundsBox& box, const Matrix& toStage, const Matrix& fromStage);
// The x and y scales that setting _width (width = true) or _height to size gives a clip whose
// content measures w by h pixels in its own space and W by H in its parent's, now at scales xs,
// ys and rotation rot (radians). The player solves each axis on its own against the box the
// rotated content fills: the named size sets the axis along it at 0 degrees (the other one at
// 90), and the other axis is solved from the parent size it has now, in whole twips.
std::pair<double, double> ScalesForSize(bool width, double size, double w, double h, double W,
                                        double H, double xs, double ys, double rot);
// Inverse of an affine matrix; the identity when it has none.
Matrix Inverse(const Matrix& m);

}  // namespace fw::swf
