/*
 * Converts the edges a script drew into SWF shape records in twips. Edges are grouped into runs
 * that share a fill. Each run opens with a style change carrying new fill and line arrays,
 * followed by move records wherever the pen jumps or the line changes, and then straight or curved
 * edge records given relative to the pen. penX and penY carry over from one run to the next
 * because every edge delta is taken from them. An outline left open at a jump or at the end of a
 * run is closed with an unstroked straight edge.
 */
#include "flash/drawing_shape.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace fw {

namespace {

// Rounds to the nearest twip and clamps to ±1e9, so a huge or infinite coordinate still fits in
// int32.
std::int32_t Twips(double v) {
    return static_cast<std::int32_t>(std::clamp(std::round(v), -1e9, 1e9));
}

}  // namespace

DrawingShape ShapeOfDrawing(const swf::DisplayObject& object) {
    DrawingShape out;
    swf::Shape& shape = out.shape;
    shape.version = 4;
    // The drawing API fills by the even-odd rule, as shapes of files do by default.
    shape.usesFillWindingRule = false;
    const std::vector<swf::DrawnEdge>& edges = object.drawnEdges;
    std::int32_t penX = 0, penY = 0;
    std::size_t i = 0;
    while (i < edges.size()) {
        // One run of edges under the same fill (or none) makes a layer.
        const std::uint32_t fill = edges[i].fill;
        std::size_t end = i;
        while (end < edges.size() && edges[end].fill == fill) ++end;
        swf::StyleChangeRecord styles;
        styles.hasNewStyles = true;
        // Fill numbers index drawnFills from 1. A fill of 0, or a number past the end of the
        // array, makes an unfilled run.
        const bool filled = fill >= 1 && fill <= object.drawnFills.size();
        if (filled) {
            const swf::DrawnFill& drawn = object.drawnFills[fill - 1];
            swf::FillStyle style = drawn.style;
            if (style.IsBitmap()) {
                // ids are 16 bits: fills past that many bitmaps draw nothing
                style.bitmapId = 0;
                // Each bitmap fill takes its own slot even when the bitmap repeats, so ids count
                // up from 1. A fill with no bitmap keeps id 0.
                if (drawn.bitmap && out.bitmaps.size() < 0xffff) {
                    out.bitmaps.push_back(drawn.bitmap);
                    style.bitmapId = static_cast<std::uint16_t>(out.bitmaps.size());
                }
            }
            styles.newFillStyles.push_back(std::move(style));
        }
        std::map<std::uint32_t, std::uint32_t> lineIndex;  // drawing's line number -> layer's
        for (std::size_t k = i; k < end; ++k) {
            const std::uint32_t line = edges[k].line;
            if (line < 1 || line > object.drawnLines.size() || lineIndex.contains(line)) continue;
            styles.newLineStyles.push_back(object.drawnLines[line - 1]);
            lineIndex[line] = static_cast<std::uint32_t>(styles.newLineStyles.size());
        }
        shape.records.emplace_back(std::move(styles));
        std::uint32_t currentLine = 0;
        bool first = true;
        std::int32_t startX = 0, startY = 0;  // where the current outline began
        // A fill still open when the drawing is shown is closed back to its start, unstroked.
        auto closeOutline = [&] {
            // There is nothing to close for an unfilled run, before the first edge, or when the
            // pen is already back at its start.
            if (!filled || first || (penX == startX && penY == startY)) return;
            // The stroke is switched off first so that the closing edge is not outlined.
            if (currentLine != 0) {
                swf::StyleChangeRecord noLine;
                noLine.lineStyle = 0u;
                currentLine = 0;
                shape.records.emplace_back(std::move(noLine));
            }
            shape.records.emplace_back(swf::StraightEdgeRecord{startX - penX, startY - penY});
            penX = startX;
            penY = startY;
        };
        for (std::size_t k = i; k < end; ++k) {
            const swf::DrawnEdge& e = edges[k];
            const auto found = lineIndex.find(e.line);
            // An edge whose line was skipped above gets line style 0, which draws no stroke.
            const std::uint32_t line = found == lineIndex.end() ? 0 : found->second;
            const std::int32_t x0 = Twips(e.x0), y0 = Twips(e.y0);
            // A style record is needed on the first edge, on a jump of the pen, or on a change of
            // line. A connected edge with the same line follows directly.
            if (first || x0 != penX || y0 != penY || line != currentLine) {
                // Only a jump closes the outline, so a line change along a connected path keeps
                // the fill's outline open.
                if (!first && (x0 != penX || y0 != penY)) closeOutline();
                swf::StyleChangeRecord change;
                if (first || x0 != penX || y0 != penY) {
                    change.moveX = x0;
                    change.moveY = y0;
                    penX = startX = x0;
                    penY = startY = y0;
                }
                // fillStyle0 is set once per layer, and the records after it leave the fill as it
                // is.
                if (first) change.fillStyle0 = filled ? 1u : 0u;
                change.lineStyle = line;
                currentLine = line;
                first = false;
                shape.records.emplace_back(std::move(change));
            }
            const std::int32_t x1 = Twips(e.x1), y1 = Twips(e.y1);
            if (e.curved) {
                const std::int32_t cx = Twips(e.cx), cy = Twips(e.cy);
                // A curve stores control minus pen and then end minus control: pen (0,0), control
                // (10,0) and end (10,10) give 10, 0, 0, 10.
                shape.records.emplace_back(
                    swf::CurvedEdgeRecord{cx - penX, cy - penY, x1 - cx, y1 - cy});
            } else {
                shape.records.emplace_back(swf::StraightEdgeRecord{x1 - penX, y1 - penY});
            }
            penX = x1;
            penY = y1;
        }
        // This closes the last outline of the run before the next run's style change.
        closeOutline();
        i = end;
    }
    return out;
}

}  // namespace fw
