/*
 * Checks the 2D geometry: the order in which joined transforms act, inversion, the direction of
 * rotation, and the edge rules of rectangles. Transformed points are compared through near,
 * because rotation leaves small rounding errors, while the union of whole-number rectangles is
 * compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/Types.h"

namespace eng {
namespace {

bool near(const Vec2& a, const Vec2& b) {
    return a.fuzzyEquals(b, 1e-4f);
}

TEST(TypesTest, ConcatAppliesTheFirstTransformFirstAndInvertUndoesIt) {
    AffineTransform move = AffineTransformTranslate(AffineTransform::IDENTITY, 10, 0);
    AffineTransform twice = AffineTransformScale(AffineTransform::IDENTITY, 2, 2);
    Vec2 p(1, 1);
    // Move then scale: (1+10)*2; scale then move: 1*2+10.
    EXPECT_TRUE(near(PointApplyAffineTransform(p, AffineTransformConcat(move, twice)), Vec2(22, 2)));
    EXPECT_TRUE(near(PointApplyAffineTransform(p, AffineTransformConcat(twice, move)), Vec2(12, 2)));

    // Mixes a move, a scale and a turn so that the inverse has to undo all three. The origin is
    // among the points because only the move part shifts it.
    AffineTransform t = AffineTransformRotate(AffineTransformConcat(move, twice), degreesToRadians(30));
    for (const Vec2& q : {Vec2(0, 0), Vec2(3, -7), Vec2(100, 50)}) {
        Vec2 there = PointApplyAffineTransform(q, t);
        EXPECT_TRUE(near(PointApplyAffineTransform(there, AffineTransformInvert(t)), q));
    }
    // A quarter turn counter-clockwise takes the x axis to the y axis.
    EXPECT_TRUE(near(PointApplyAffineTransform(
                         Vec2(1, 0), AffineTransformRotate(AffineTransform::IDENTITY, degreesToRadians(90))),
                     Vec2(0, 1)));
}

TEST(TypesTest, RectEdgesCountAsInsideAndBoxesCoverTransformedCorners) {
    Rect r(0, 0, 10, 20);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 20)));
    EXPECT_TRUE(r.containsPoint(Vec2(0, 0)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
    // The rectangles share just the corner (10, 20), and that already counts.
    EXPECT_TRUE(r.intersectsRect(Rect(10, 20, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(10.5f, 0, 5, 5)));
    // The union spans x from -5 to 10 and y from 0 to 35, hence 15 by 35.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 5, 1, 30)), Rect(-5, 0, 15, 35));
    Rect box = RectApplyAffineTransform(
        r, AffineTransformRotate(AffineTransform::IDENTITY, degreesToRadians(90)));  // (x,y) -> (-y,x)
    EXPECT_NEAR(box.getMinX(), -20.f, 1e-4);
    EXPECT_NEAR(box.getMaxX(), 0.f, 1e-4);
    EXPECT_NEAR(box.getMinY(), 0.f, 1e-4);
    EXPECT_NEAR(box.getMaxY(), 10.f, 1e-4);
}

}  // namespace
}  // namespace eng
