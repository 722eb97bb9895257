/*
 * Checks that constraints built with UIConstraintMaker turn into the right frames when the
 * superview is laid out. Each test states constraints for one or both of two siblings in a 300 by
 * 200 parent, runs layoutIfNeeded() on the parent and compares the frames. Making, updating and
 * remaking constraints only record what is wanted; the frames are read after the layout pass. An
 * attribute left unconstrained keeps its value from the current frame, so the starting frames
 * matter to the results.
 */
#include <functional>

#include "platform/uikit/UIViewConstraints.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

class UIViewConstraintsTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    parent_ = view({{0, 0}, {300, 200}});
    first_ = view({{0, 0}, {10, 10}});
    second_ = view({{0, 0}, {10, 10}});
    // The second is added before the first, so constraints naming the first resolve it
    // out of subview order.
    parent_->addSubview(second_);
    parent_->addSubview(first_);
  }

  static Ref<UIView> view(CGRect frame) {
    auto made = objc_new<UIView>();
    made->initWithFrame(frame);
    return made;
  }

  // Streams the actual frame on failure, as x,y and then width by height.
  static void expectFrame(const Ref<UIView>& v, CGRect expected) {
    EXPECT_TRUE(CGRectEqualToRect(v->frame(), expected))
        << v->frame().origin.x << "," << v->frame().origin.y << " " << v->frame().size.width << "x"
        << v->frame().size.height;
  }

  Ref<UIView> parent_, first_, second_;
};

TEST_F(UIViewConstraintsTest, FramesFollowTheConstraintsInTheSuperviewsLayout) {
  using M = UIConstraintMaker;
  using A = UILayoutAttribute;
  struct Case {
    const char* name;
    std::function<void(M&, const Ref<UIView>& parent, const Ref<UIView>& first)> make;
    CGRect expected;  // of the second view; the first is pinned at (20, 30) 40x50
  };
  const Case cases[] = {
      {"edges of the superview",
       [](M& m, auto& p, auto&) { m.edges().equalTo(p); },
       {{0, 0}, {300, 200}}},
      {"centre and constant size",
       [](M& m, auto& p, auto&) {
         // The parent's centre is (150, 100), and half of 64 is 32, which puts the origin at (118,
         // 68).
         m.center().equalTo(p).size().equalTo(CGSize{64, 64});
       },
       {{118, 68}, {64, 64}}},
      {"sibling's right plus a gap, superview's right minus one",
       [](M& m, auto& p, auto& f) {
         // The first view ends at 20 + 40 = 60, so the left is 65. The right is 300 - 10 = 290,
         // which leaves a width of 225. The first's centre is at 30 + 25 = 55, and half the height
         // of 20 above that is 45.
         m.left().equalTo(f, A::Right).offset(5);
         m.right().equalTo(p).offset(-10);
         m.centerY().equalTo(f);
         m.height().equalTo(20);
       },
       {{65, 45}, {225, 20}}},
      {"position constants measure from the superview's edge",
       [](M& m, auto&, auto&) { m.right().equalTo(-15).bottom().equalTo(0).width().equalTo(32); },
       {{253, 190}, {32, 10}}},
      {"just outside the bottom edge",
       [](M& m, auto& p, auto&) {
         m.top().equalTo(p, A::Bottom).left().right().equalTo(p).height().equalTo(44);
       },
       {{0, 200}, {300, 44}}},
      {"left and centre give the width",
       [](M& m, auto& p, auto&) { m.left().equalTo(100).centerX().equalTo(p); },
       {{100, 0}, {100, 10}}},
      {"width of another view",
       [](M& m, auto&, auto& f) { m.width().equalTo(f).height().equalTo(f, A::Width); },
       {{0, 0}, {40, 40}}},
      {"edges that cross give no negative size",
       [](M& m, auto&, auto&) { m.left().equalTo(50).right().equalTo(-280); },
       {{50, 0}, {0, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIViewConstraints::remakeConstraints(first_, [&](M& m) {
      m.left().equalTo(20).top().equalTo(30).size().equalTo(CGSize{40, 50});
    });
    // Starts each case from the same frame, since unconstrained attributes would otherwise carry
    // over from the case before.
    second_->setFrame({{0, 0}, {10, 10}});
    UIViewConstraints::remakeConstraints(second_, [&](M& m) { c.make(m, parent_, first_); });
    parent_->layoutIfNeeded();
    expectFrame(first_, {{20, 30}, {40, 50}});
    expectFrame(second_, c.expected);
  }
}

TEST_F(UIViewConstraintsTest, UpdateReplacesAnAttributeAndRemakeDropsTheRest) {
  UIViewConstraints::makeConstraints(second_, [&](UIConstraintMaker& m) {
    m.left().equalTo(parent_).offset(5).top().equalTo(parent_).size().equalTo(CGSize{40, 40});
  });
  parent_->layoutIfNeeded();
  expectFrame(second_, {{5, 0}, {40, 40}});

  // Only the left changes from 5 to 50. The top and size made earlier still apply, and the update
  // itself marks the superview for layout.
  UIViewConstraints::updateConstraints(second_, [](UIConstraintMaker& m) { m.left().equalTo(50); });
  EXPECT_TRUE(parent_->needsLayout());
  parent_->layoutIfNeeded();
  expectFrame(second_, {{50, 0}, {40, 40}});

  // Remade with the width alone, the view keeps the place it had.
  UIViewConstraints::remakeConstraints(second_,
                                       [](UIConstraintMaker& m) { m.width().equalTo(10); });
  parent_->layoutIfNeeded();
  // The left, top and height constraints are gone, but x 50, y 0 and height 40 survive as values
  // of the current frame.
  expectFrame(second_, {{50, 0}, {10, 40}});
}

TEST_F(UIViewConstraintsTest, ResizingTheSuperviewLaysItsSubviewsOutAgain) {
  UIViewConstraints::makeConstraints(second_,
                                     [&](UIConstraintMaker& m) { m.edges().equalTo(parent_); });
  // The new size alone is enough to bring on a layout; the test does not call setNeedsLayout().
  parent_->setFrame({{0, 0}, {120, 80}});
  parent_->layoutIfNeeded();
  expectFrame(second_, {{0, 0}, {120, 80}});
}

TEST_F(UIViewConstraintsTest, CyclesAndGoneViewsLeaveFramesAlone) {
  UIViewConstraints::makeConstraints(
      first_, [&](UIConstraintMaker& m) { m.left().equalTo(second_, UILayoutAttribute::Right); });
  UIViewConstraints::makeConstraints(
      second_, [&](UIConstraintMaker& m) { m.left().equalTo(first_, UILayoutAttribute::Right); });
  // The pass ends, each view moved once: the first read the second's old frame.
  parent_->layoutIfNeeded();
  // The second's old right edge is 0 + 10, so the first moves to 10. Its right edge is then 20,
  // where the second goes. A further round would keep pushing both to the right.
  EXPECT_EQ(first_->frame().origin.x, 10);
  EXPECT_EQ(second_->frame().origin.x, 20);

  auto gone = view({{0, 0}, {70, 70}});
  UIViewConstraints::remakeConstraints(second_,
                                       [&](UIConstraintMaker& m) { m.width().equalTo(gone); });
  // Drops the test's reference before any layout has used the constraint. If the constraint kept
  // the view alive, the width would become 70 instead of staying 10.
  gone = nullptr;
  const CGRect before = second_->frame();
  parent_->setNeedsLayout();
  parent_->layoutIfNeeded();
  expectFrame(second_, before);
}

}  // namespace
