/*
 * Checks rectangle and affine transform arithmetic against values worked out by hand, then checks
 * how the same structs are described to the Objective-C runtime. Rectangle cases compare several
 * predicates on one result, so a null, empty or touching pair has to be judged alike by each of
 * them. The last test looks up a real class and reads the type strings of its methods, which have
 * to agree with the struct encodings. No test depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/Runtime.h"

namespace {

TEST(CGGeometry, IntersectionTable) {
  struct Case {
    CGRect a, b;
    bool null;
    // Left empty in the null rows, where it is not compared.
    CGRect expected;
  };
  const Case cases[] = {
      {CGRectMake(0, 0, 10, 10), CGRectMake(5, 5, 10, 10), false, CGRectMake(5, 5, 5, 5)},
      {CGRectMake(0, 0, 10, 10), CGRectMake(2, 3, 4, 5), false, CGRectMake(2, 3, 4, 5)},
      // A negative size is read standardised.
      {CGRectMake(10, 10, -10, -10), CGRectMake(5, 5, 10, 10), false, CGRectMake(5, 5, 5, 5)},
      {CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 10, 10), true, {}},
      {CGRectMake(0, 0, 10, 10), CGRectMake(20, 20, 1, 1), true, {}},
      {CGRectNull, CGRectMake(0, 0, 10, 10), true, {}},
  };
  for (const Case& c : cases) {
    CGRect result = CGRectIntersection(c.a, c.b);
    EXPECT_EQ(CGRectIsNull(result), c.null);
    // A null result must also count as empty; for the other rows this holds whatever the result
    // is.
    EXPECT_TRUE(CGRectIsEmpty(result) || !c.null);
    if (!c.null) {
      EXPECT_TRUE(CGRectEqualToRect(result, c.expected));
    }
    // Rectangles that share an edge do not intersect: the fourth row ends at x = 10 where its
    // partner starts.
    EXPECT_EQ(CGRectIntersectsRect(c.a, c.b), !c.null);
  }
}

TEST(CGGeometry, EmptinessIntegralAndContainment) {
  EXPECT_TRUE(CGRectIsEmpty(CGRectMake(3, 3, 0, 5)));
  EXPECT_FALSE(CGRectIsEmpty(CGRectMake(3, 3, 1, 5)));
  // The edges are rounded outwards, not the size: x runs from 0.5 to 2.5 and becomes 0 to 3, y
  // runs from 1.2 to 3.7 and becomes 1 to 4.
  EXPECT_TRUE(
      CGRectEqualToRect(CGRectIntegral(CGRectMake(0.5, 1.2, 2, 2.5)), CGRectMake(0, 1, 3, 3)));
  // The lower edges belong to the rectangle and the upper ones do not, so x = 0 is inside and x =
  // 10 is outside.
  EXPECT_TRUE(CGRectContainsPoint(CGRectMake(0, 0, 10, 10), CGPointMake(0, 9.9)));
  EXPECT_FALSE(CGRectContainsPoint(CGRectMake(0, 0, 10, 10), CGPointMake(10, 5)));
  EXPECT_TRUE(CGRectContainsRect(CGRectMake(0, 0, 10, 10), CGRectMake(1, 1, 9, 9)));
  EXPECT_TRUE(CGRectEqualToRect(CGRectUnion(CGRectMake(0, 0, 1, 1), CGRectMake(5, 5, 1, 1)),
                                CGRectMake(0, 0, 6, 6)));
  // Taking 3 from both sides of a width of 4 leaves -2, which gives the null rectangle and not a
  // negative size.
  EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 4, 4), 3, 0)));
}

TEST(CGGeometry, AffineTransformsComposeAndInvert) {
  CGAffineTransform t = CGAffineTransformTranslate(CGAffineTransformMakeScale(2, 3), 1, 1);
  // (1 + 1) * 2 = 4 and (1 + 1) * 3 = 6; scaling first would give 3 and 4.
  CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), t);
  EXPECT_DOUBLE_EQ(p.x, 4);  // translated first, then scaled
  EXPECT_DOUBLE_EQ(p.y, 6);
  CGPoint back = CGPointApplyAffineTransform(p, CGAffineTransformInvert(t));
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);
  // A zero scale makes the determinant 0, so there is no inverse and the transform comes back
  // unchanged.
  CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
  EXPECT_TRUE(CGAffineTransformEqualToTransform(CGAffineTransformInvert(singular), singular));

  // A quarter turn sends (x, y) to (-y, x), so the far corner (4, 2) lands on (-2, 4) and the
  // bounding box starts at x = -2. The cosine of a rounded pi / 2 is not exactly 0, hence the
  // tolerances.
  CGRect turned = CGRectApplyAffineTransform(CGRectMake(0, 0, 4, 2),
                                             CGAffineTransformMakeRotation(std::numbers::pi / 2));
  EXPECT_NEAR(turned.origin.x, -2, 1e-12);
  EXPECT_NEAR(turned.size.width, 2, 1e-12);
  EXPECT_NEAR(turned.size.height, 4, 1e-12);
}

TEST(CGGeometry, StructsCrossTheRuntimeWithTheirEncodings) {
  EXPECT_EQ(ObjcTypeOf<CGRect>::encoding(), "{CGRect={CGPoint=dd}{CGSize=dd}}");
  EXPECT_EQ(ObjcTypeOf<CGAffineTransform>::encoding(), "{CGAffineTransform=dddddd}");
  Class cls = NSClassFromString("UIImage");
  ASSERT_NE(cls, nullptr);
  // The return type comes first, then "@" for the receiver and ":" for the selector; an object
  // argument adds one more "@", as in the class method below.
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(cls, sel_registerName("size"))),
               "{CGSize=dd}@:");
  EXPECT_STREQ(method_getTypeEncoding(
                   class_getClassMethod(cls, sel_registerName("imageWithContentsOfFile:"))),
               "@@:@");
}

}  // namespace
