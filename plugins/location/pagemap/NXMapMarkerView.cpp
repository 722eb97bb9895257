/*
 * Draws a page marker and reports taps on it or its bubble to the page. The reload methods copy
 * the marker's content into subviews made on first need, then ask for layout; layoutSubviews
 * derives the size from that content, so sizes and offsets are current only after it has run. The
 * bubble view is made at the first selection that has something to show, then kept and attached or
 * detached as the selection changes. Taps become scripts sent through the map's bridge.
 */
#include "plugins/location/pagemap/NXMapMarkerView.h"

#include <algorithm>

#include "platform/graphics/UIFont.h"
#include "platform/maps/MAResourceImage.h"
#include "plugins/location/pagemap/NXMapImageStore.h"
#include "plugins/location/pagemap/NXMapMarker.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapScripts.h"
#include "plugins/location/pagemap/NXMapView.h"

OBJC_IMPLEMENT(NXMapMarkerView) {}

Ref<MAAnnotationView> NXMapMarkerView::initWithAnnotation_reuseIdentifier(
    const Ref<MAPointAnnotation>& annotation, const std::string& reuseIdentifier) {
  MAAnnotationView::initWithAnnotation_reuseIdentifier(annotation, reuseIdentifier);
  // A starting size only: layout replaces it with one measured from the content.
  setBounds({{0, 0}, {150, 60}});
  return me();
}

Ref<NXMapMarkerView> NXMapMarkerView::me() {
  return std::static_pointer_cast<NXMapMarkerView>(self());
}

Ref<NXMapMarker> NXMapMarkerView::marker() const {
  // Gives null when the annotation is of another type, so callers check before using it.
  return std::dynamic_pointer_cast<NXMapMarker>(annotation());
}

void NXMapMarkerView::reload() {
  auto marker = this->marker();
  if (marker == nullptr) return;
  const auto& frames = marker->animationImages();
  if (!frames.empty()) {
    // Frames take the place of icon and label, which are hidden rather than destroyed so that they
    // can be used again.
    if (nameLabel_ != nullptr) nameLabel_->setHidden(true);
    if (portraitView_ != nullptr) portraitView_->setHidden(true);
    if (frameView_ == nullptr) {
      frameView_ = objc_new<UIImageView>();
      frameView_->initWithFrame(bounds());
      frameView_->setContentMode(UIViewContentModeCenter);
      addSubview(frameView_);
    }
    frameView_->setHidden(false);
    // The marker's duration is for one frame and the animation takes the total: 4 frames at 0.5
    // seconds run for 2 seconds.
    frameView_->setImage(UIImage::animatedImageWithImages_duration(
        frames, marker->duration() * static_cast<double>(frames.size())));
  } else {
    if (frameView_ != nullptr) {
      // Hiding alone would leave the view holding the animation and its frames.
      frameView_->setImage(nullptr);
      frameView_->setHidden(true);
    }
    reloadLabel_loadIcon(true, true);
  }
  setNeedsLayout();
}

void NXMapMarkerView::reloadLabel_loadIcon(bool label, bool icon) {
  auto marker = this->marker();
  if (marker == nullptr) return;
  if (icon) {
    Ref<UIImage> image = NXMapImageStore::imageAtPath(marker->icon().value_or(""));
    // The default pin stands in both for a marker without an icon and for an icon file that cannot
    // be read.
    if (image == nullptr) image = MAResourceImage::imageNamed("AMap.bundle/images/redPin");
    if (portraitView_ == nullptr) {
      portraitView_ = objc_new<UIImageView>();
      portraitView_->initWithFrame({});
      addSubview(portraitView_);
    }
    portraitView_->setHidden(false);
    portraitView_->setImage(image);
  }
  if (label) {
    if (nameLabel_ == nullptr) {
      nameLabel_ = objc_new<UILabel>();
      nameLabel_->initWithFrame({});
      nameLabel_->setBackgroundColor(UIColor::clearColor());
      nameLabel_->setTextAlignment(NSTextAlignmentCenter);
      nameLabel_->setTextColor(UIColor::blackColor());
      nameLabel_->setFont(UIFont::systemFontOfSize(kLabelFontSize));
      addSubview(nameLabel_);
    }
    nameLabel_->setHidden(false);
    nameLabel_->setText(marker->label().value_or(""));
  }
  setNeedsLayout();
}

void NXMapMarkerView::reloadBubbleLabel_loadIcon(bool label, bool icon) {
  auto marker = this->marker();
  auto bubbleView = std::dynamic_pointer_cast<NXMapBubbleView>(calloutView_);
  // Before the first selection there is no bubble view to refresh. Nothing is lost, as
  // setSelected_animated fills the view from the marker when it makes it.
  if (marker == nullptr || bubbleView == nullptr) return;
  const auto& bubble = marker->bubble();
  if (icon) bubbleView->setBubbleImage(NXMapImageStore::imageAtPath(bubble->icon().value_or("")));
  if (label && bubble->label()) bubbleView->setBubbleLabel(*bubble->label());
  if (!label && !icon) {
    bubbleView->setContentImage(bubble->contentImage());
    return;
  }
  bubbleView->setContentImage(bubble->contentImage());
  // Measured after the contents are set, so that the frame fits the new ones.
  bubbleView->setFrame({{0, 0}, bubbleView->needLayout()});
  setNeedsLayout();
  bubbleView->setNeedsDisplay();
}

void NXMapMarkerView::setSelected_animated(bool selected, bool animated) {
  if (selected == isSelected()) return;
  auto marker = this->marker();
  if (selected) {
    // A bubble without contents gets no view, but the marker still becomes selected.
    if (calloutView_ == nullptr && marker != nullptr && marker->bubble()->hasContents()) {
      auto bubbleView = objc_new<NXMapBubbleView>();
      bubbleView->initWithFrame({});
      bubbleView->setDelegate(self());
      calloutView_ = bubbleView;
      reloadBubble();
    }
    if (calloutView_ != nullptr) addSubview(calloutView_);
  } else if (calloutView_ != nullptr) {
    // The view is only detached; calloutView_ keeps it for the next selection.
    calloutView_->removeFromSuperview();
  }
  MAAnnotationView::setSelected_animated(selected, animated);
  setNeedsLayout();
}

bool NXMapMarkerView::pointInside_withEvent(CGPoint point, const Ref<UIEvent>& event) const {
  // The bubble stands above this view's bounds, where the base test would miss it. Its frame is in
  // this view's coordinates because it is a subview.
  if (isSelected() && calloutView_ != nullptr && calloutView_->superview().get() == this &&
      CGRectContainsPoint(calloutView_->frame(), point))
    return true;
  return MAAnnotationView::pointInside_withEvent(point, event);
}

void NXMapMarkerView::layoutSubviews() {
  // Cleared first because the layout chosen below places only its own subviews, and old frames
  // would otherwise remain on the others.
  for (const auto& view : {frameView_, portraitView_}) {
    if (view != nullptr) view->setFrame({});
  }
  if (nameLabel_ != nullptr) nameLabel_->setFrame({});
  auto marker = this->marker();
  if (marker != nullptr && !marker->animationImages().empty()) {
    layoutFrames();
  } else {
    layoutIconAndLabel();
  }
  CGSize size = bounds().size;
  // Moves the view up by half its height: a view 40 high gets -20, which puts its bottom edge on
  // the point.
  setCenterOffset({0, -size.height / 2});
  if (calloutView_ != nullptr) {
    CGSize callout = calloutView_->bounds().size;
    // With no callout offset, a view 30 wide and a bubble 50 high give the centre (15, -25), so
    // the bubble's bottom edge meets the view's top edge.
    calloutView_->setCenter(
        {size.width / 2 + calloutOffset().x, calloutOffset().y - callout.height / 2});
  }
  // The map stands the view on its point with the new offset.
  if (auto map = superview()) map->setNeedsLayout();
}

// The largest frame sets the size: the first frame wider or taller than those before it
// gives both sides.
void NXMapMarkerView::layoutFrames() {
  CGSize size{};
  for (const auto& frame : marker()->animationImages()) {
    // Both sides are replaced together: after 20 x 20, a frame of 30 x 10 is wider and makes the
    // size 30 x 10.
    CGSize next = frame->size();
    if (next.width > size.width || next.height > size.height) size = next;
  }
  setBounds({{0, 0}, size});
  if (frameView_ != nullptr) frameView_->setFrame(bounds());
}

void NXMapMarkerView::layoutIconAndLabel() {
  CGSize icon = portraitView_ != nullptr && portraitView_->image() != nullptr
                    ? portraitView_->image()->size()
                    : CGSize{};
  CGSize label{};
  if (nameLabel_ != nullptr && !nameLabel_->text().empty()) {
    nameLabel_->setNumberOfLines(1);
    // The huge limits leave the text unconstrained, so this is its natural size on one line.
    label = nameLabel_->sizeThatFits({1e6, 1e6});
  }
  // The wider part sets the width and the other is centred. An icon of 20 x 30 over a label of 40
  // x 14 gives width 40: the icon goes to (12, 2), the label to (2, 32), and the bounds become 44
  // x 48 with the margins.
  double width = std::max(icon.width, label.width);
  double y = kMargin;
  if (portraitView_ != nullptr && portraitView_->image() != nullptr) {
    portraitView_->setFrame({{(width + 2 * kMargin - icon.width) / 2, y}, icon});
    y += icon.height;
  }
  if (nameLabel_ != nullptr) {
    nameLabel_->setFrame({{(width + 2 * kMargin - label.width) / 2, y}, label});
    y += label.height;
  }
  setBounds({{0, 0}, {width + 2 * kMargin, y + kMargin}});
}

void NXMapMarkerView::doClickForEvt() {
  if (auto marker = this->marker()) writeToMarkerPage(NXMapScripts::markerClick(marker->UUID()));
}

// The sender is only checked for null; the page is told the marker's id.
void NXMapMarkerView::click(const Ref<NXMapBubbleView>& sender) {
  auto marker = this->marker();
  if (sender == nullptr || marker == nullptr) return;
  writeToMarkerPage(NXMapScripts::bubbleClick(marker->UUID()));
}

// Into the marker's web view, through the bridge of the map the marker is on.
void NXMapMarkerView::writeToMarkerPage(const std::string& script) const {
  // The script is dropped silently if the marker, its map or the map's bridge is gone.
  auto marker = this->marker();
  auto map = marker != nullptr ? marker->belongMapview() : nullptr;
  auto bridge = map != nullptr ? map->jsBridge() : nullptr;
  if (bridge != nullptr) bridge->asyncWriteJavascript_inWebview(script, marker->belongWebview());
}
