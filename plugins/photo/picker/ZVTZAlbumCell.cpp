/*
 * Draws one album row on a dark background: cover, name with count, and a hairline below. The
 * subviews are made on first use, by setModel or by layout, and the content view owns them while
 * the cell keeps weak references. setModel fills in the text at once and asks the image manager
 * for the cover, which is accepted only while the row still shows the same album.
 */
#include "plugins/photo/picker/ZVTZAlbumCell.h"

#include <cmath>

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/photo/picker/ZVTZImageManager.h"

OBJC_IMPLEMENT(ZVTZAlbumCell) {}

namespace {
// Takes a level from 0 to 255 for all three channels; 41 gives about 0.16.
Ref<UIColor> grey(double level) {
  return UIColor::colorWithRed_green_blue_alpha(level / 255, level / 255, level / 255, 1);
}
}  // namespace

Ref<UITableViewCell> ZVTZAlbumCell::initWithStyle_reuseIdentifier(UITableViewCellStyle style,
                                                                  std::string reuseIdentifier) {
  UITableViewCell::initWithStyle_reuseIdentifier(style, std::move(reuseIdentifier));
  setBackgroundColor(grey(41));
  contentView()->setBackgroundColor(grey(41));
  CGRect frame = this->frame();
  frame.size.width = UIScreen::mainScreen()->bounds().size.width;
  setFrame(frame);
  setAccessoryType(UITableViewCellAccessoryNone);
  setSelectionStyle(UITableViewCellSelectionStyleNone);
  return std::static_pointer_cast<UITableViewCell>(shared_from_this());
}

// The count is part of the same plain text: two spaces, then the count in parentheses.
void ZVTZAlbumCell::setModel(const Ref<ZVTZAlbumModel>& model) {
  model_ = model;
  if (model == nullptr) return;
  titleLabel()->setText(model->name() + "  (" + std::to_string(model->count) + ")");
  // Clears the cover left from the row's earlier album, which would otherwise show until the new
  // one arrives.
  posterImageView()->setImage(nullptr);
  WeakRef<ZVTZAlbumCell> weak = std::static_pointer_cast<ZVTZAlbumCell>(shared_from_this());
  ZVTZImageManager::manager()->getPostImageWithAlbumModel_completion(
      model, [weak, model](Ref<UIImage> image) {
        auto me = weak.lock();
        // A reused cell may hold another album by the time the cover comes, so the model is
        // compared by identity and a late cover is dropped.
        if (me != nullptr && me->model_ == model && image != nullptr) {
          me->posterImageView()->setImage(image);
        }
      });
  setNeedsLayout();
}

void ZVTZAlbumCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  const CGSize size = bounds().size;
  const double line = std::ceil(titleLabel()->font()->lineHeight());
  // The 130 is the 60 points on the left plus 70 kept free on the right: in a row 390 wide the
  // label runs from 60 to 320.
  titleLabel()->setFrame({{60, (size.height - line) / 2}, {size.width - 130, line}});
  posterImageView()->setFrame({{0, 0}, {50, 50}});
  bottomView()->setFrame({{0, size.height - 0.5}, {size.width, 0.5}});
}

Ref<UIImageView> ZVTZAlbumCell::posterImageView() {
  // The local strong reference keeps a new view alive until addSubview makes the content view its
  // owner.
  if (auto view = posterImageView_.lock()) return view;
  auto view = objc_new<UIImageView>();
  view->setContentMode(UIViewContentModeScaleAspectFill);
  view->setClipsToBounds(true);
  contentView()->addSubview(view);
  posterImageView_ = view;
  return view;
}

Ref<UILabel> ZVTZAlbumCell::titleLabel() {
  if (auto label = titleLabel_.lock()) return label;
  auto label = objc_new<UILabel>();
  label->setFont(UIFont::systemFontOfSize(16));
  label->setTextColor(grey(217));
  label->setTextAlignment(NSTextAlignmentLeft);
  contentView()->addSubview(label);
  titleLabel_ = label;
  return label;
}

Ref<UIView> ZVTZAlbumCell::bottomView() {
  if (auto view = bottomView_.lock()) return view;
  auto view = objc_new<UIView>();
  view->setBackgroundColor(grey(60));
  contentView()->addSubview(view);
  bottomView_ = view;
  return view;
}
