#pragma once
// Turns the edge soup of a SWF shape (edges that each carry the fill on their left and on their
// right) into closed, fillable paths per fill style, and stroke polylines per line style.

#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>

#include <vector>

namespace fw {

struct ShapeFillPath {
    int fillIndex = 0;  // 1-based into the style set's fill array
    QPainterPath path;
};

struct ShapeStrokePath {
    int lineIndex = 0;    // 1-based into the style set's line array
    bool closed = false;  // last point meets the first
    // An open polyline of straight edges only is kept as its points, drawn as a polyline: it
    // strokes exactly as its path would, without a path per stroke and the vector copy QPainter
    // makes of every path it strokes (shapes of thousands of short strokes spent most of their
    // first frame there). Any other polyline is kept as a path, and `straight` is empty.
    QPainterPath path;
    QPolygonF straight;
};

// One layer: the edges drawn between two changes of style arrays. Layers draw in order, each
// with its fills first and its strokes on top.
struct ShapeLayer {
    int styleSet = 0;                  // 0 = the shape's own arrays, n = the n-th new-styles record
    std::vector<ShapeFillPath> fills;  // ascending fill index
    std::vector<ShapeStrokePath> strokes;  // ascending line index, then in record order
};

class ShapePathBuilder {
public:
    explicit ShapePathBuilder(bool nonZeroWinding = false) : nonZero_(nonZeroWinding) {}

    // Absolute coordinates in twips.
    void MoveTo(QPoint p);
    void SetFill0(int index) { fill0_ = index; }
    void SetFill1(int index) { fill1_ = index; }
    void SetLine(int index);
    void LineTo(QPoint to);
    void CurveTo(QPoint control, QPoint to);
    // A record brought new style arrays: the edges so far form a finished layer.
    void NewStyles();

    std::vector<ShapeLayer> Finish();

private:
    struct Edge {
        QPoint from, control, to;
        bool curved = false;
    };
    void AddEdge(const Edge& edge);
    void FlushLayer();
    void EndPolyline();

    bool nonZero_;
    QPoint pen_;
    int fill0_ = 0, fill1_ = 0, line_ = 0;
    int styleSet_ = 0;
    std::vector<std::vector<Edge>> fillEdges_;  // by fill index
    struct Polyline {
        int lineIndex;
        std::vector<Edge> edges;
    };
    std::vector<Polyline> polylines_;
    bool polylineOpen_ = false;
    std::vector<ShapeLayer> layers_;
};

}  // namespace fw
