/*
 * Checks how a width and height are reduced to a ratio, and how the model answers the crop grid's
 * questions about it. Both are pure values, so no view or loop is involved.
 */
#include "plugins/photo/editor/ZVScaleSizeModel.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ZVScaleSizeModelTest, ReducesBothTermsByTheirGreatestCommonDivisor) {
  struct Case {
    int width, height, aspectWidth, aspectHeight;
  };
  // 1920 and 1080 share 120, which leaves 16 and 9. Sizes with a zero or negative side come back
  // unchanged.
  const Case cases[] = {
      {1920, 1080, 16, 9},
      {1200, 800, 3, 2},
      {7, 5, 7, 5},
      {300, 300, 1, 1},
      // Coprime sides near 2^31: the answer comes at once instead of after 2^31 trials.
      {INT_MAX, INT_MAX - 1, INT_MAX, INT_MAX - 1},
      {0, 5, 0, 5},
      {-4, 6, -4, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZVScaleSizeModel::aspectWidth_height(c.width, c.height), c.aspectWidth)
        << c.width << "x" << c.height;
    // Both functions take the width first, although this one's name puts the height in front.
    EXPECT_EQ(ZVScaleSizeModel::aspectHeight_width(c.width, c.height), c.aspectHeight)
        << c.width << "x" << c.height;
  }
}

TEST(ZVScaleSizeModelTest, AnswersTheGridsRatioQuestions) {
  auto model = objc_new<ZVScaleSizeModel>();
  model->zv_aspectWidth = 3;
  model->zv_aspectHeight = 2;
  model->zv_aspectDelimiter = ":";
  EXPECT_EQ(model->lf_aspectWidth(), 3);
  EXPECT_EQ(model->lf_aspectHeight(), 2);
  EXPECT_EQ(model->lf_aspectDelimiter(), ":");
  // A model with terms of its own is not the automatic ratio.
  EXPECT_FALSE(model->autoAspectRatio());
}

}  // namespace
