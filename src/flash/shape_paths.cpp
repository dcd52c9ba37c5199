/*
 * Turns a shape's drawing records into painter paths. Each edge goes into the edge list of the
 * fill on each side: fill 1 as drawn, fill 0 reversed, so each list runs with its fill on the same
 * side. The edge also joins the open polyline of the current line style. FlushLayer, run by
 * NewStyles and Finish, links each fill's edges into contours by matching endpoints and turns
 * polylines into stroke paths sorted by line index, then clears both lists. Finish moves the
 * layers out, so a builder yields its layers once.
 */
#include "flash/shape_paths.h"

#include <algorithm>
#include <map>
#include <utility>

namespace fw {

namespace {

// Fill indices beyond this are damaged data; they are dropped rather than allocated for.
constexpr int kMaxStyleIndex = 65535;

using Key = std::pair<int, int>;
Key KeyOf(QPoint p) {
    return {p.x(), p.y()};
}

}  // namespace

void ShapePathBuilder::MoveTo(QPoint p) {
    // Pen moves never join strokes: the next edge starts a new polyline even in the same line
    // style.
    pen_ = p;
    EndPolyline();
}

void ShapePathBuilder::SetLine(int index) {
    if (index != line_) EndPolyline();
    line_ = index;
}

void ShapePathBuilder::EndPolyline() {
    polylineOpen_ = false;
}

void ShapePathBuilder::LineTo(QPoint to) {
    AddEdge({pen_, pen_, to, false});
}

void ShapePathBuilder::CurveTo(QPoint control, QPoint to) {
    AddEdge({pen_, control, to, true});
}

void ShapePathBuilder::AddEdge(const Edge& edge) {
    pen_ = edge.to;
    // An edge with the same fill on both sides bounds nothing, so it only strokes.
    if (fill0_ != fill1_) {
        auto store = [this](int index, const Edge& e) {
            // Index 0 means no fill, and indices past the cap are dropped, so slot 0 of fillEdges_
            // stays empty and damaged indices allocate nothing.
            if (index <= 0 || index > kMaxStyleIndex) return;
            if (static_cast<std::size_t>(index) >= fillEdges_.size())
                fillEdges_.resize(static_cast<std::size_t>(index) + 1);
            fillEdges_[static_cast<std::size_t>(index)].push_back(e);
        };
        store(fill1_, edge);  // fill 1 lies on the right of the edge as drawn
        // Reversed so fill 0 also lies on the right, which lets every list of one fill be chained
        // end to start.
        store(fill0_, Edge{edge.to, edge.control, edge.from, edge.curved});
    }
    if (line_ > 0 && line_ <= kMaxStyleIndex) {
        // A polyline is reopened only after MoveTo, a change of line index or a flush; consecutive
        // edges otherwise extend the last one.
        if (!polylineOpen_ || polylines_.empty()) {
            polylines_.push_back({line_, {}});
            polylineOpen_ = true;
        }
        polylines_.back().edges.push_back(edge);
    }
}

void ShapePathBuilder::NewStyles() {
    FlushLayer();
    ++styleSet_;
}

void ShapePathBuilder::FlushLayer() {
    ShapeLayer layer;
    layer.styleSet = styleSet_;
    // Starts at 1 because slot 0 never holds edges; walking upward yields fills in ascending
    // index.
    for (std::size_t index = 1; index < fillEdges_.size(); ++index) {
        auto& edges = fillEdges_[index];
        if (edges.empty()) continue;
        // Link edges into contours: follow, from each unused edge, the first unused edge that starts
        // where the contour currently ends.
        std::multimap<Key, std::size_t> byStart;
        // Keys are exact integer twips, so edges link only where endpoints match exactly.
        for (std::size_t i = 0; i < edges.size(); ++i) byStart.emplace(KeyOf(edges[i].from), i);
        std::vector<bool> used(edges.size(), false);
        QPainterPath path;
        path.setFillRule(nonZero_ ? Qt::WindingFill : Qt::OddEvenFill);
        for (std::size_t first = 0; first < edges.size(); ++first) {
            if (used[first]) continue;
            const QPoint start = edges[first].from;
            path.moveTo(start);
            std::size_t current = first;
            while (true) {
                used[current] = true;
                const Edge& e = edges[current];
                if (e.curved)
                    path.quadTo(e.control, e.to);
                else
                    path.lineTo(e.to);
                // Example: edges (0,0)→(10,0), (10,0)→(10,10), (10,10)→(0,0) are chained in that
                // order, and the third ends at the start, closing the contour.
                if (e.to == start) break;
                auto [lo, hi] = byStart.equal_range(KeyOf(e.to));
                std::size_t next = edges.size();
                for (auto it = lo; it != hi;) {
                    // Entries of edges already used are erased lazily here, so later lookups at
                    // the same point skip them.
                    if (used[it->second]) {
                        it = byStart.erase(it);
                        continue;
                    }
                    next = it->second;
                    byStart.erase(it);
                    break;
                }
                // No unused edge continues here: the contour is left open and closeSubpath below
                // joins it back to its start.
                if (next == edges.size()) break;
                current = next;
            }
            path.closeSubpath();
        }
        layer.fills.push_back({static_cast<int>(index), std::move(path)});
    }
    // Stable, so polylines of one line style keep their record order.
    std::stable_sort(
        polylines_.begin(), polylines_.end(),
        [](const Polyline& a, const Polyline& b) { return a.lineIndex < b.lineIndex; });
    for (const Polyline& line : polylines_) {
        if (line.edges.empty()) continue;
        ShapeStrokePath stroke;
        stroke.lineIndex = line.lineIndex;
        stroke.closed = line.edges.back().to == line.edges.front().from;
        const bool straight = std::none_of(line.edges.begin(), line.edges.end(),
                                           [](const Edge& e) { return e.curved; });
        // Closed or curved polylines take the path form so the join at the start point is kept.
        if (straight && !stroke.closed) {
            stroke.straight.reserve(static_cast<qsizetype>(line.edges.size()) + 1);
            stroke.straight.append(line.edges.front().from);
            for (const Edge& e : line.edges) stroke.straight.append(e.to);
        } else {
            stroke.path.moveTo(line.edges.front().from);
            for (const Edge& e : line.edges) {
                if (e.curved)
                    stroke.path.quadTo(e.control, e.to);
                else
                    stroke.path.lineTo(e.to);
            }
        }
        layer.strokes.push_back(std::move(stroke));
    }
    // A layer with nothing to draw is dropped, but its styleSet number still advances, so later
    // layers keep pointing at their own style arrays.
    if (!layer.fills.empty() || !layer.strokes.empty()) layers_.push_back(std::move(layer));
    fillEdges_.clear();
    polylines_.clear();
    polylineOpen_ = false;
}

std::vector<ShapeLayer> ShapePathBuilder::Finish() {
    FlushLayer();
    return std::move(layers_);
}

}  // namespace fw
