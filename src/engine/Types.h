// Small value types of the engine layer: points, sizes, rectangles, colours and 2D affine transforms.
// Every node, action and widget speaks in these; they carry no behaviour beyond plain geometry.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// Serves as both a position and a direction, and starts at (0, 0). The operators return new
// values; only the compound assignments change the vector itself.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Plain float division: a zero divisor gives infinities or NaN, so the caller has to rule it
    // out.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison without tolerance. Values that went through different arithmetic should be
    // compared with fuzzyEquals.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which is enough for comparing lengths, provided that the other side
    // is squared too.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Signed area of the parallelogram of the two vectors. It is positive when o lies
    // counter-clockwise of this one: (1, 0) with (0, 1) gives 1, and swapped gives -1.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    Vec2 getNormalized() const {
        float l = length();
        // The zero vector has no direction and comes back as zero, which avoids a division by
        // zero. Callers that need a unit vector must handle that case.
        return l > 0.f ? Vec2(x / l, y / l) : Vec2();
    }
    // Angle of the vector in radians, counter-clockwise from the x axis.
    float getAngle() const { return std::atan2(y, x); }
    constexpr bool isZero() const { return x == 0.f && y == 0.f; }
    // The tolerance holds for each axis separately, not for the distance: (0, 0) and (3, 4) are
    // equal at tolerance 4 although they are 5 apart.
    bool fuzzyEquals(const Vec2& o, float tolerance) const {
        return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
    }

    // Only declared here, since a constexpr member of the class's own type needs the class to be
    // complete. The inline definitions after the class supply the values.
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

// Lets the factor stand on the left as well.
inline constexpr Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ONE{1.f, 1.f};
// Anchors are fractions of a size, with (0, 0) at the bottom left and y growing upwards, so a top
// anchor has y = 1.
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_RIGHT{1.f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.f};

using Point = Vec2;

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, like the conversion back to Vec2, so that a point is not silently taken for a size
    // in a call.
    constexpr explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr explicit operator Vec2() const { return {width, height}; }

    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// Origin is the minimum corner and size extends to the right and up. The tests below expect a
// width and height that are not negative; nothing here normalises them.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2.f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2.f; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges count as inside.
    constexpr bool containsPoint(const Vec2& p) const {
        // Neighbours that share an edge both contain the points on it: (10, 5) is in (0, 0, 10,
        // 10) and also in (10, 0, 10, 10). A negative width or height makes the test fail for
        // every point.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Two boxes are apart exactly when a gap separates them on one axis. The comparisons are
        // strict, so boxes that merely touch do intersect.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const;
    constexpr bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    constexpr bool operator==(const Rect& r) const { return equals(r); }
    constexpr bool operator!=(const Rect& r) const { return !equals(r); }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

inline Rect Rect::unionWithRect(const Rect& r) const {
    // An empty rectangle still counts with its origin: ZERO united with (10, 10, 5, 5) gives (0,
    // 0, 15, 15). When collecting bounds, start from the first real rectangle instead of ZERO.
    float minX = std::fmin(getMinX(), r.getMinX());
    float minY = std::fmin(getMinY(), r.getMinY());
    float maxX = std::fmax(getMaxX(), r.getMaxX());
    float maxY = std::fmax(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Starts as white, with each channel at full value.
struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t ar, uint8_t ag, uint8_t ab) : r(ar), g(ag), b(ab) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
    static const Color3B GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

// Starts as opaque white. Alpha 255 is opaque, so BLACK below is a solid black and not a
// transparent one.
struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : r(ar), g(ag), b(ab), a(aa) {}
    // Takes the colour from c and the alpha separately, since Color3B carries none.
    constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};

// Channels run from 0 to 1 when converted from bytes; the constructor from floats stores what it
// gets without clamping.
struct Color4F {
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    constexpr Color4F() = default;
    constexpr Color4F(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
    // Dividing by a float keeps the fraction: byte 51 becomes 0.2, and 255 becomes exactly 1.
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr explicit Color4F(const Color3B& c, float aa = 1.f)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(aa) {}
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // The defaults form the identity, so a fresh transform leaves points where they are.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{1.f, 0.f, 0.f, 1.f, 0.f, 0.f};

inline constexpr AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

inline constexpr Vec2 PointApplyAffineTransform(const Vec2& p, const AffineTransform& t) {
    // With scale 2 and offset (10, 5), the point (3, 4) maps to (16, 13).
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

inline constexpr Size SizeApplyAffineTransform(const Size& s, const AffineTransform& t) {
    // A size has no position, so tx and ty are left out. Rotation can make a side negative: a
    // quarter turn takes (4, 2) to (-2, 4). For bounds, use RectApplyAffineTransform.
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

// The axis-aligned box around the transformed rectangle.
inline Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t) {
    // All four corners are needed, because after a rotation or skew any of them may be the
    // outermost. A quarter turn of (0, 0, 4, 2) puts them at (0, 0), (0, 4), (-2, 0) and (-2, 4),
    // so the box is (-2, 0, 2, 4).
    Vec2 p1 = PointApplyAffineTransform({r.getMinX(), r.getMinY()}, t);
    Vec2 p2 = PointApplyAffineTransform({r.getMaxX(), r.getMinY()}, t);
    Vec2 p3 = PointApplyAffineTransform({r.getMinX(), r.getMaxY()}, t);
    Vec2 p4 = PointApplyAffineTransform({r.getMaxX(), r.getMaxY()}, t);
    float minX = std::fmin(std::fmin(p1.x, p2.x), std::fmin(p3.x, p4.x));
    float maxX = std::fmax(std::fmax(p1.x, p2.x), std::fmax(p3.x, p4.x));
    float minY = std::fmin(std::fmin(p1.y, p2.y), std::fmin(p3.y, p4.y));
    float maxY = std::fmax(std::fmax(p1.y, p2.y), std::fmax(p3.y, p4.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Applies t1 first, then t2 (a point p maps to t2(t1(p))).
inline constexpr AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    // The order matters. Moving by 10 and then scaling by 2 takes x = 1 to 22, because t1's offset
    // is scaled too; the other way round gives 12.
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

inline constexpr AffineTransform AffineTransformTranslate(const AffineTransform& t, float x, float y) {
    // The shift happens before t, so it passes through t's scale and rotation: under a scale of 2,
    // moving by x = 5 adds 10 to tx.
    return {t.a, t.b, t.c, t.d, t.tx + t.a * x + t.c * y, t.ty + t.b * x + t.d * y};
}

inline constexpr AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy) {
    // The scaling also comes before t, which is why the offset stays unchanged. With tx = 10 and
    // sx = 2 on an otherwise identity transform, x = 3 maps to 16.
    return {t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

// Rotates by anAngle radians counter-clockwise before t.
inline AffineTransform AffineTransformRotate(const AffineTransform& t, float anAngle) {
    float s = std::sin(anAngle);
    float co = std::cos(anAngle);
    // From the identity this gives a = co, b = s, c = -s, d = co, so a quarter turn takes (1, 0)
    // to (0, 1). The offset stays, as the turn is around the origin of t's input space.
    return {t.a * co + t.c * s, t.b * co + t.d * s, t.c * co - t.a * s, t.d * co - t.b * s, t.tx, t.ty};
}

// A singular transform inverts to itself (nothing sensible to return).
inline AffineTransform AffineTransformInvert(const AffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    // Happens for example when a scale is 0. Callers cannot tell this from the result, so they
    // must check the determinant themselves if it matters. Only an exact zero is caught; a tiny
    // determinant yields very large factors.
    if (det == 0.f) return t;
    float inv = 1.f / det;
    // The offset terms undo the translation after it has gone through the inverted matrix. Scale 2
    // with offset (10, 5) inverts to scale 0.5 with offset (-5, -2.5), which takes (16, 13) back
    // to (3, 4).
    return {inv * t.d,
            -inv * t.b,
            -inv * t.c,
            inv * t.a,
            inv * (t.c * t.ty - t.d * t.tx),
            inv * (t.b * t.tx - t.a * t.ty)};
}

// Exact comparison of all six numbers; a transform multiplied by its inverse may miss IDENTITY by
// rounding.
inline constexpr bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

inline constexpr float degreesToRadians(float deg) {
    // The factor is pi / 180, so 90 degrees give about 1.5708. The trigonometric functions and
    // AffineTransformRotate expect radians.
    return deg * 0.017453292519943295f;
}
inline constexpr float radiansToDegrees(float rad) {
    // The factor is 180 / pi. Angles are not wrapped into one turn, and a round trip may differ in
    // the last digits.
    return rad * 57.29577951308232f;
}

}  // namespace eng
