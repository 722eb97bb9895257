#include <gtest/gtest.h>

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UILabel.h"
#include "plugins/media/video/DemoDanmakuModel.h"
#include "plugins/media/video/H5DanmakuManager.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

class H5DanmakuManagerTest : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    host_ = objc_new<UIView>();
    host_->initWithFrame({{0, 0}, {300, 84}});  // three lanes
    manager_ = objc_new<H5DanmakuManager>()->initWithView(host_);
    manager_->prepareDanmakus();
  }
  void TearDown() override {
    manager_->destroy();
    RunLoopFixture::TearDown();
  }

  void send(const std::string& text, float offset = 0) {
    manager_->sendDanmaku_withColor_time(text, UIColor::whiteColor(), offset);
  }
  static double width(const std::string& text) {
    TextStyle style;
    style.font = UIFont::systemFontOfSize(20);
    return TextLayout::sizeThatFits(text, style, {1e6, 1e6}).width;
  }
  std::vector<Ref<DanmakuCell>> cells() const {
    std::vector<Ref<DanmakuCell>> found;
    for (const Ref<UIView>& view : manager_->danmakuView()->subviews()) {
      if (auto cell = std::dynamic_pointer_cast<DanmakuCell>(view)) found.push_back(cell);
    }
    return found;
  }

  Ref<UIView> host_;
  Ref<H5DanmakuManager> manager_;
};

TEST_F(H5DanmakuManagerTest, PreparesAtOnceAndTimesCommentsByItsClock) {
  const Ref<DanmakuView> view = manager_->danmakuView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isPrepared());
  EXPECT_FALSE(view->isUserInteractionEnabled());
  EXPECT_EQ(host_->subviews().back(), view);
  EXPECT_FALSE(manager_->clockRunning());

  // Before the clock starts, a comment enters 0.5 s plus its offset after time 0.
  send("early", 1.0F);
  EXPECT_DOUBLE_EQ(view->waiting().back()->time(), 1.5);
  loop().runFor(1.4);
  EXPECT_TRUE(cells().empty());  // the clock stands at 0: 1.5 s never comes

  manager_->play();
  loop().runFor(2.05);
  EXPECT_NEAR(manager_->playTime(), 2.0, 1e-9);
  send("later", 1.5F);
  EXPECT_NEAR(view->waiting().back()->time(), 4.0, 1e-9);
  loop().runFor(1.4);  // clock 3.4: "early" (due 1.5) is on screen, "later" is not
  ASSERT_EQ(cells().size(), 1U);
  EXPECT_EQ(cells()[0]->textLabel()->text(), "early");
  loop().runFor(0.7);
  EXPECT_EQ(cells().size(), 2U);

  // Pausing stops the view but not the clock.
  manager_->pause();
  EXPECT_TRUE(cells().empty());
  const double before = manager_->playTime();
  loop().runFor(1.0);
  EXPECT_NEAR(manager_->playTime(), before + 1.0, 1e-9);

  manager_->destroy();
  EXPECT_FALSE(manager_->clockRunning());
  loop().runFor(1.0);
  EXPECT_NEAR(manager_->playTime(), before + 1.0, 1e-9);
}

TEST_F(H5DanmakuManagerTest, CellsShowTextLiterallyOwnCommentsOnTop) {
  manager_->play();
  send("<b>hi</b>");
  loop().runFor(0.6);
  ASSERT_EQ(cells().size(), 1U);
  const Ref<DanmakuCell> cell = cells()[0];
  EXPECT_EQ(cell->textLabel()->text(), "<b>hi</b>");
  EXPECT_EQ(cell->zIndex(), 30);
  EXPECT_NEAR(cell->frame().size.width, width("<b>hi</b>") + 1, 1e-9);
  EXPECT_GT(width("<b>hi</b>"), width("hi") * 2);
}

TEST_F(H5DanmakuManagerTest, LanesFillFromTheTopThenCommentsWait) {
  manager_->play();
  for (int i = 0; i < 5; ++i) send("comment " + std::to_string(i));
  loop().runFor(0.55);
  const Ref<DanmakuView> view = manager_->danmakuView();
  ASSERT_EQ(cells().size(), 3U);
  std::vector<double> lanes;
  for (const auto& cell : cells()) lanes.push_back(cell->frame().origin.y);
  std::sort(lanes.begin(), lanes.end());
  EXPECT_EQ(lanes, (std::vector<double>{0, 28, 56}));
  EXPECT_EQ(view->waitingCount(), 2U);
  EXPECT_TRUE(view->linkRunning());

  // Everything flies across and off; the link stops and only the cells once shown remain.
  loop().runFor(20);
  EXPECT_EQ(view->shownCount(), 0U);
  EXPECT_EQ(view->waitingCount(), 0U);
  EXPECT_FALSE(view->linkRunning());
  const std::size_t made = view->cellCount();
  EXPECT_LE(made, 5U);

  // A second round reuses the cells.
  for (int i = 0; i < 5; ++i) send("again " + std::to_string(i));
  loop().runFor(20);
  EXPECT_EQ(view->cellCount(), made);
}

// Comments launch by time whatever order they were sent in, and a page's own comments stay
// above the others whatever order they launched in.
TEST_F(H5DanmakuManagerTest, EarlierTimesLaunchFirstAndOwnCommentsStayOnTop) {
  const auto theirs = [](const std::string& text, double time) {
    Ref<DemoDanmakuModel> model = objc_new<DemoDanmakuModel>(0);
    model->text = text;
    model->textFont = UIFont::systemFontOfSize(20);
    model->textColor = UIColor::whiteColor();
    model->setTime(time);
    return model;
  };
  manager_->play();
  send("mine");  // due at 0.5
  const Ref<DanmakuView> view = manager_->danmakuView();
  view->sendDanmaku_forceRender(theirs("late", 0.9), true);
  view->sendDanmaku_forceRender(theirs("soon", 0.6), true);
  ASSERT_EQ(view->waitingCount(), 3U);
  EXPECT_EQ(std::dynamic_pointer_cast<DemoDanmakuModel>(view->waiting()[1])->text, "soon");
  loop().runFor(1.0);
  std::vector<std::string> order;
  for (const auto& cell : cells()) order.push_back(cell->textLabel()->text());
  EXPECT_EQ(order, (std::vector<std::string>{"soon", "late", "mine"}));
}

// A full queue keeps the newest comments in time order: a later one or one of the oldest's
// time pushes the oldest out, an older one is refused and the queue stays as it was.
TEST_F(H5DanmakuManagerTest, FullQueueDropsItsOldestAndRefusesOlderComments) {
  const Ref<DanmakuView> view = manager_->danmakuView();
  const std::size_t bound = DanmakuConfiguration{}.maxWaiting;
  for (std::size_t i = 0; i < bound; ++i) send("c" + std::to_string(i), 1 + i * 0.01F);
  const auto text = [&](std::size_t at) {
    return std::dynamic_pointer_cast<DemoDanmakuModel>(view->waiting()[at])->text;
  };
  const auto front = [&] { return text(0); };
  const auto back = [&] { return text(view->waitingCount() - 1); };
  ASSERT_EQ(view->waitingCount(), bound);
  EXPECT_FALSE(view->queueKeepsDanmakuAtTime(1.4));
  EXPECT_TRUE(view->queueKeepsDanmakuAtTime(1.5));

  send("stale", 0);  // due 0.5, before the oldest (1.5)
  EXPECT_EQ(view->waitingCount(), bound);
  EXPECT_EQ(front(), "c0");

  send("tie", 1);  // due with the oldest: sorts after it, which goes
  EXPECT_EQ(view->waitingCount(), bound);
  EXPECT_EQ(front(), "tie");
  EXPECT_EQ(text(1), "c1");

  send("newest", 100);
  EXPECT_EQ(view->waitingCount(), bound);
  EXPECT_EQ(front(), "c1");
  EXPECT_EQ(back(), "newest");
}

// A comment pushed out of a full queue may be refilled as the next one: the refilled model
// carries nothing of the old comment, and a model someone else still holds is left alone.
TEST_F(H5DanmakuManagerTest, DisplacedCommentsAreRefilledOnlyWhenNothingElseHoldsThem) {
  const Ref<DanmakuView> view = manager_->danmakuView();
  const std::size_t bound = DanmakuConfiguration{}.maxWaiting;
  for (std::size_t i = 0; i < bound; ++i) {
    manager_->sendDanmaku_withColor_time("c" + std::to_string(i), UIColor::redColor(), 1);
  }
  const auto model = [&](std::size_t at) {
    return std::dynamic_pointer_cast<DemoDanmakuModel>(view->waiting()[at]);
  };
  const Ref<DemoDanmakuModel> held = model(0);
  send("pushes c0", 2);
  EXPECT_EQ(held->text, "c0");
  EXPECT_NE(model(bound - 1), held);

  send("pushes c1", 3);
  const Ref<DemoDanmakuModel> last = model(bound - 1);
  EXPECT_EQ(view->waitingCount(), bound);
  EXPECT_EQ(model(0)->text, "c2");
  EXPECT_EQ(last->text, "pushes c1");
  EXPECT_DOUBLE_EQ(last->time(), 3.5);
  EXPECT_TRUE(last->selfFlag);
  EXPECT_TRUE(last->textColor->isEqual(UIColor::whiteColor()));
  EXPECT_EQ(model(bound - 2)->text, "pushes c0");
}

}  // namespace
