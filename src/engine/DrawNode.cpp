/*
 * Turns each draw call into a primitive record that can be inspected later. Every shape is reduced
 * to the same fields: kind, points, radius, fill colour, border width, border colour and a closed
 * flag. Filled shapes carry a fill with no border, outlines a transparent fill with border width
 * 1, and drawPolygon() takes both from the caller. getDrawnBounds() then needs only the points and
 * radius, whatever the kind.
 */
#include "engine/DrawNode.h"

#include <algorithm>

namespace eng {

DrawNode* DrawNode::create() {
    return createRef<DrawNode>();
}

void DrawNode::draw() {
    if (!_customDraw) return;
    // The extra reference keeps this node alive if the callback drops the last other one.
    RefPtr<DrawNode> keep(this);
    // Called through a copy, so the callback may replace or clear _customDraw while it runs.
    auto fn = _customDraw;
    fn(this);
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    add({Kind::DOT, {pos}, radius, color, 0.f, color, false});
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    add({Kind::LINE, {origin, destination}, 0.f, color, 0.f, color, false});
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    add({Kind::SEGMENT, {from, to}, radius, color, 0.f, color, false});
}

// The two corners are opposite ones, and the points go round the edge: (0, 0) and (4, 3) give (0,
// 0), (4, 0), (4, 3), (0, 3).
void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    add(
        {Kind::RECT,
         {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)},
         0.f,
         Color4F(0.f, 0.f, 0.f, 0.f),
         1.f,
         color,
         true});
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    add(
        {Kind::SOLID_RECT,
         {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)},
         0.f,
         color,
         0.f,
         color,
         true});
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // The count must be positive, as verts + count ends the copied range. The vertices are copied,
    // so the caller's array may go away afterwards.
    if (!verts || count <= 0) return;
    add({Kind::POLYGON, std::vector<Vec2>(verts, verts + count), 0.f, fillColor,
                           borderWidth, borderColor, true});
}

void DrawNode::drawPoly(const Vec2* verts, int count, bool closePolygon, const Color4F& color) {
    if (!verts || count <= 0) return;
    add({Kind::POLY, std::vector<Vec2>(verts, verts + count), 0.f,
                           Color4F(0.f, 0.f, 0.f, 0.f), 1.f, color, closePolygon});
}

// Stored as the centre alone; the radius carries the extent.
void DrawNode::drawCircle(const Vec2& center, float radius, const Color4F& color) {
    add({Kind::CIRCLE, {center}, radius, Color4F(0.f, 0.f, 0.f, 0.f), 1.f, color, true});
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, const Color4F& color) {
    add({Kind::SOLID_CIRCLE, {center}, radius, color, 0.f, color, true});
}

// Each point is widened by its primitive's radius; border width is not counted. A dot at (10, 10)
// with radius 5 plus a line from (0, 0) to (20, 0) gives origin (0, 0) and size 20 x 15.
Rect DrawNode::getDrawnBounds() const {
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& p : _primitives) {
        for (const Vec2& v : p.points) {
            float r = p.radius;
            // The first point sets the box; starting from the zeros would always pull (0, 0) into
            // it.
            if (!any) {
                minX = v.x - r;
                maxX = v.x + r;
                minY = v.y - r;
                maxY = v.y + r;
                any = true;
            }
            minX = std::min(minX, v.x - r);
            maxX = std::max(maxX, v.x + r);
            minY = std::min(minY, v.y - r);
            maxY = std::max(maxY, v.y + r);
        }
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect::ZERO;
}

}  // namespace eng
