// The draw node: a node that draws simple shapes. Headless: every call appends a primitive (kind,
// points in the node's space, radius, fill colour, border width and colour) to a list that tests
// read; clear() empties it.
#pragma once

#include <functional>
#include <vector>

#include "engine/Node.h"

namespace eng {

class DrawNode : public Node {
public:
    enum class Kind { DOT, LINE, SEGMENT, RECT, SOLID_RECT, POLYGON, POLY, CIRCLE, SOLID_CIRCLE };
    struct Primitive {
        Kind kind = Kind::DOT;
        std::vector<Vec2> points;
        float radius = 0.f;
        Color4F fillColor{0.f, 0.f, 0.f, 0.f};
        float borderWidth = 0.f;
        Color4F borderColor{0.f, 0.f, 0.f, 0.f};
        bool closed = false;
        float lineWidth = 1.f;  // the node's line width when it was drawn
    };

    static DrawNode* create();
    std::string getDescription() const override { return "DrawNode"; }

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // The outline of the rectangle with the two corners.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& verts, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(verts.data(), static_cast<int>(verts.size()), fillColor, borderWidth, borderColor);
    }
    void drawPoly(const Vec2* verts, int count, bool closePolygon, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, const Color4F& color);
    void clear() { _primitives.clear(); }
    // Width of the lines drawn from now on (drawLine, drawRect, drawPoly, drawCircle); 1 by default.
    void setLineWidth(float width) { _lineWidth = width > 0.f ? width : 1.f; }
    float getLineWidth() const { return _lineWidth; }
    // A hook run by every draw of the node (each visit while it is shown), after its primitives:
    // custom drawing, such as a physics debug view refreshing itself.
    void setCustomDrawCallback(std::function<void(DrawNode*)> fn) { _customDraw = std::move(fn); }
    void draw() override;

    const std::vector<Primitive>& getPrimitives() const { return _primitives; }
    // The box around every point drawn (radii included), or Rect::ZERO when nothing is drawn.
    Rect getDrawnBounds() const;
    DrawNode() = default;

protected:
    void add(Primitive p) {
        p.lineWidth = _lineWidth;
        _primitives.push_back(std::move(p));
    }

private:
    std::vector<Primitive> _primitives;
    float _lineWidth = 1.f;
    std::function<void(DrawNode*)> _customDraw;
};

}  // namespace eng
