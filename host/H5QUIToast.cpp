/*
 * Shows a short message box in a container and takes it away when a timer fires. The setters only
 * store state; show measures and places the box, adds it to the container and starts the timer,
 * and hide undoes both. The class-level call can come from another thread: it records the text in
 * a list guarded by a mutex, then creates and shows a toast on the main queue. That list serves
 * the testing accessors and grows until it is reset.
 */
#include "host/H5QUIToast.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(H5QUIToast) {
  builder.classMethod<&H5QUIToast::show_withVerticalAlignment>("show:withVerticalAlignment:");
}

namespace {
constexpr double kPadding = 12;
constexpr double kEdge = 60;  // from the top or bottom edge
constexpr double kMaxWidthShare = 0.8;

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}
std::vector<H5QUIToast::Shown>& shown() {
  // Allocated once and not destroyed, so the list stays usable while other statics are torn down
  // at exit.
  static auto* list = new std::vector<H5QUIToast::Shown>;
  return *list;
}

// Rich text is drawn as the plain text it holds: tags dropped, the common entities decoded.
std::string plainText(const std::string& rich) {
  std::string text;
  bool inTag = false;
  for (char c : rich) {
    // The opening bracket is tested before the character is copied and the closing one after, so
    // both brackets are dropped with the tag.
    if (c == '<') inTag = true;
    if (!inTag) text.push_back(c);
    if (c == '>') inTag = false;
  }
  // The ampersand comes last so that text is decoded once: "&amp;lt;" becomes "&lt;" and not "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    // The search resumes behind the inserted text, so a replacement is not scanned again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + std::string(to).size())) {
      text.replace(at, std::string(from).size(), to);
    }
  }
  return text;
}
}  // namespace

Ref<H5QUIToast> H5QUIToast::initWithSuperView_withType(const Ref<UIView>& container, long type) {
  initWithFrame(CGRectZero);
  container_ = container;
  type_ = type == 1 ? 1 : 0;
  setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.75));
  layer()->setCornerRadius(8);
  label_ = objc_new<UILabel>();
  label_->initWithFrame(CGRectZero);
  label_->setTextColor(UIColor::whiteColor());
  label_->setNumberOfLines(0);
  label_->setTextAlignment(NSTextAlignmentCenter);
  label_->setFont(UIFont::systemFontOfSize(15));
  addSubview(label_);
  icon_ = objc_new<UIImageView>();
  icon_->initWithFrame(CGRectZero);
  addSubview(icon_);
  return std::static_pointer_cast<H5QUIToast>(shared_from_this());
}

void H5QUIToast::setLabelText(const std::string& text) {
  // The type decides here, when the text is set, and so has to be fixed by the initialiser first.
  label_->setText(type_ == 1 ? plainText(text) : text);
}

void H5QUIToast::setImageSize(double width, double height) {
  imageSize_ = CGSizeMake(std::max(width, 0.0), std::max(height, 0.0));
}

void H5QUIToast::setIconImage(const Ref<UIImage>& image) {
  icon_->setImage(image);
}

void H5QUIToast::setBkColor(const Ref<UIColor>& color) {
  if (color != nullptr) setBackgroundColor(color);
}

// Works in the container's coordinates and needs the text, icon and modes set beforehand, since
// the setters do not lay out again.
void H5QUIToast::layout() {
  Ref<UIView> container = container_.lock();
  if (container == nullptr) return;
  const CGRect bounds = container->bounds();
  // In a container 400 wide the box may take 320, which leaves 296 for text after the padding.
  const double maxText = bounds.size.width * kMaxWidthShare - 2 * kPadding;
  const CGSize text = label_->sizeThatFits(CGSizeMake(maxText, 0));
  CGSize image = iconImage() == nullptr ? CGSize{} : imageSize_;
  // Without a usable size in both directions, the icon is drawn at its own size.
  if (iconImage() != nullptr && (image.width <= 0 || image.height <= 0))
    image = iconImage()->size();
  const bool beside = layoutMode_ == 1;
  // The gap applies only between an icon and a text, so a toast with just one of them stays evenly
  // padded.
  const double gap = image.width > 0 && !label_->text().empty() ? kPadding / 2 : 0;
  // With a 20 by 20 icon and text of 100 by 18, the box is 20 + 6 + 100 + 24 = 150 wide beside the
  // text, or 100 + 24 = 124 wide with the icon above.
  const double width =
      (beside ? image.width + gap + text.width : std::max(image.width, text.width)) + 2 * kPadding;
  const double height =
      (beside ? std::max(image.height, text.height) : image.height + gap + text.height) +
      2 * kPadding;
  icon_->setFrame(CGRectMake(beside ? kPadding : (width - image.width) / 2, kPadding, image.width,
                             image.height));
  label_->setFrame(
      beside
          ? CGRectMake(kPadding + image.width + gap, kPadding, text.width, height - 2 * kPadding)
          : CGRectMake(kPadding, kPadding + image.height + gap, width - 2 * kPadding, text.height));
  double x = (bounds.size.width - width) / 2;
  if (alignment_ == kLeft) x = kPadding;
  if (alignment_ == kRight) x = bounds.size.width - width - kPadding;
  // The bottom is the starting choice and holds for values other than top and centre: a box 44
  // high in a container of 800 gets y = 800 - 60 - 44 = 696.
  double y = bounds.size.height - kEdge - height;
  if (verticalAlignment_ == kTop) y = kEdge;
  if (verticalAlignment_ == kCenter) y = (bounds.size.height - height) / 2;
  setFrame(CGRectMake(x, y, width, height));
}

void H5QUIToast::show(bool) {
  Ref<UIView> container = container_.lock();
  if (container == nullptr) return;
  layout();
  // A second call on a visible toast does not add it twice; it lays out again and restarts the
  // clock.
  if (superview() != container)
    container->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
  if (timer_ != nullptr) timer_->invalidate();
  // The toast owns the timer and the timer owns this block, so a strong reference would be a
  // cycle.
  WeakRef<H5QUIToast> weak = std::static_pointer_cast<H5QUIToast>(shared_from_this());
  timer_ = NSTimer::scheduledTimerWithTimeInterval(autoHide_, false, [weak](Ref<NSTimer>) {
    if (Ref<H5QUIToast> toast = weak.lock()) toast->hide(true);
  });
}

void H5QUIToast::hide(bool) {
  if (timer_ != nullptr) timer_->invalidate();
  // Cleared before leaving the container, which may hold the last lasting reference to the toast.
  timer_ = nullptr;
  removeFromSuperview();
}

void H5QUIToast::show_withVerticalAlignment(const std::string& text, long verticalAlignment) {
  std::fprintf(stderr, "toast: %s\n", text.c_str());
  {
    std::lock_guard guard(lock());
    // Recorded on the calling thread before the hop, so a toast is listed even if there is no key
    // window to show it in.
    shown().push_back({text, verticalAlignment});
  }
  dispatch_async(dispatch_get_main_queue(), [text, verticalAlignment] {
    Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
    if (window == nullptr) return;
    auto toast = objc_new<H5QUIToast>()->initWithSuperView_withType(window, 0);
    toast->setLabelText(text);
    toast->setVerticalAlignment(verticalAlignment);
    toast->show(true);
  });
}

std::vector<H5QUIToast::Shown> H5QUIToast::shownForTesting() {
  // The copy is made under the lock, and the caller can read it while other threads add toasts.
  std::lock_guard guard(lock());
  return shown();
}

void H5QUIToast::resetForTesting() {
  std::lock_guard guard(lock());
  shown().clear();
}
