#include "plugins/media/video/H5DanmakuManager.h"

#include "platform/graphics/TextLayout.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/media/video/DemoDanmakuCell.h"
#include "plugins/media/video/DemoDanmakuModel.h"

OBJC_IMPLEMENT(H5DanmakuManager) {}

namespace {

constexpr const char* kCellIdentifier = "cell";
constexpr double kEntryDelay = 0.5;
constexpr long kOwnCommentOrder = 30;

// At a steady flow a full queue pushes its oldest comment out for each one sent: a model that
// only the queue held, of this very class, is refilled instead of freed while another is built.
Ref<DemoDanmakuModel> refilledOrNew(Ref<DanmakuModel> displaced) {
  if (displaced != nullptr && displaced.use_count() == 1 &&
      displaced->isMemberOfClass(DemoDanmakuModel::class_())) {
    return std::static_pointer_cast<DemoDanmakuModel>(std::move(displaced));
  }
  return objc_new<DemoDanmakuModel>(0);
}

}  // namespace

H5DanmakuManager::~H5DanmakuManager() {
  if (timer_ != nullptr) timer_->invalidate();
}

Ref<H5DanmakuManager> H5DanmakuManager::initWithView(const Ref<UIView>& view) {
  hostedView_ = view;
  font_ = UIFont::systemFontOfSize(kFontSize);
  return std::static_pointer_cast<H5DanmakuManager>(shared_from_this());
}

void H5DanmakuManager::prepareDanmakus() {
  const Ref<UIView> host = hostedView_.lock();
  if (host == nullptr) return;
  danmakuView_ = objc_new<DanmakuView>();
  danmakuView_->initWithFrame_configuration(host->bounds(), DanmakuConfiguration{.mode = 0});
  danmakuView_->setDataSource(self());
  danmakuView_->setDelegate(self());
  danmakuView_->setUserInteractionEnabled(false);
  danmakuView_->registerClass_forCellReuseIdentifier(
      [] {
        Ref<DemoDanmakuCell> cell = objc_new<DemoDanmakuCell>();
        cell->initWithFrame({});
        return cell;
      },
      kCellIdentifier);
  danmakuView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleHeight);
  host->addSubview(danmakuView_);
  danmakuView_->prepareDanmakus({});
}

void H5DanmakuManager::play() {
  if (danmakuView_ == nullptr || !danmakuView_->isPrepared()) return;
  danmakuView_->play();
  if (timer_ != nullptr) return;
  WeakRef<H5DanmakuManager> weak = std::static_pointer_cast<H5DanmakuManager>(self());
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kTickSeconds, true, [weak](const Ref<NSTimer>&) {
    if (const Ref<H5DanmakuManager> manager = weak.lock()) manager->onTimeCount();
  });
}

void H5DanmakuManager::pause() {
  if (danmakuView_ != nullptr) danmakuView_->stop();
}

// The clock stops too: nothing may tick for a player that is gone.
void H5DanmakuManager::destroy() {
  if (danmakuView_ != nullptr) danmakuView_->stop();
  if (timer_ != nullptr) timer_->invalidate();
  timer_ = nullptr;
}

void H5DanmakuManager::onTimeCount() {
  progressValue_ += 1.0 / 1200;
  if (progressValue_ > 120) progressValue_ = 0;
}

void H5DanmakuManager::sendDanmaku_withColor_time(std::string text, const Ref<UIColor>& color,
                                                  float time) {
  if (danmakuView_ == nullptr) return;
  const double at = playTime() + kEntryDelay + time;
  if (!danmakuView_->queueKeepsDanmakuAtTime(at)) return;
  Ref<DemoDanmakuModel> danmaku = refilledOrNew(danmakuView_->takeDanmakuDisplacedAtTime(at));
  danmaku->selfFlag = true;
  danmaku->setTime(at);
  danmaku->text = std::move(text);
  if (danmaku->textFont != font_) danmaku->textFont = font_;
  if (danmaku->textColor != color) danmaku->textColor = color;
  danmakuView_->sendDanmaku_forceRender(std::move(danmaku), true);
}

void H5DanmakuManager::sendDanmaku_withColor(std::string text, const Ref<UIColor>& color) {
  sendDanmaku_withColor_time(std::move(text), color, 0);
}

double H5DanmakuManager::playTimeWithDanmakuView(DanmakuView&) {
  return playTime();
}

double H5DanmakuManager::danmakuView_widthForDanmaku(DanmakuView&,
                                                     const Ref<DanmakuModel>& danmaku) {
  const auto* model = dynamic_cast<const DemoDanmakuModel*>(danmaku.get());
  if (model == nullptr) return 0;
  TextStyle style;
  style.font = model->textFont != nullptr ? model->textFont : font_;
  return TextLayout::sizeThatFits(model->text, style, {1e6, 1e6}).width + 1;
}

Ref<DanmakuCell> H5DanmakuManager::danmakuView_cellForDanmaku(DanmakuView& view,
                                                              const Ref<DanmakuModel>& danmaku) {
  const Ref<DanmakuCell> cell = view.dequeueReusableCellWithIdentifier(kCellIdentifier);
  const auto* model = dynamic_cast<const DemoDanmakuModel*>(danmaku.get());
  if (cell == nullptr || model == nullptr) return cell;
  if (model->selfFlag) {
    cell->setZIndex(kOwnCommentOrder);
    // One colour for every own comment: making it per comment allocates each time.
    static const Ref<UIColor> ownBorder = UIColor::redColor();
    cell->layer()->setBorderColor(ownBorder);
  }
  cell->textLabel()->setFont(model->textFont);
  cell->textLabel()->setTextColor(model->textColor);
  cell->textLabel()->setText(model->text);
  return cell;
}

void H5DanmakuManager::prepareCompletedWithDanmakuView(DanmakuView& view) {
  view.play();
}
