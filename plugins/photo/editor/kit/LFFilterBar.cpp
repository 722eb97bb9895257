/*
 * Lays out one button per filter type, marks the selected one and reports selections to the
 * delegate. The factory fills in the fields and then calls build, which creates the cells and
 * starts a background job for each thumbnail. A tap goes through selectType, the same path that
 * code calls take.
 */
#include "plugins/photo/editor/kit/LFFilterBar.h"

#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

OBJC_IMPLEMENT(LFFilterBar) {}

namespace {

constexpr double kCell = 70;

}  // namespace

Ref<LFFilterBar> LFFilterBar::barWithFrame_defaultType_types(
    CGRect frame, int defaultType, std::vector<int> types, const Ref<UIColor>& color,
    const Ref<UIColor>& selectedColor, std::weak_ptr<LFFilterBarDelegate> delegate,
    std::function<Ref<UIImage>(int)> thumbnails) {
  auto bar = lf_viewWithFrame<LFFilterBar>(frame);
  // These fields have to be set before build() reads them; the delegate above all, since it is
  // asked for the cell names only then.
  bar->types_ = std::move(types);
  bar->selected_ = defaultType;
  bar->color_ = color;
  bar->selectedColor_ = selectedColor;
  bar->delegate = std::move(delegate);
  bar->thumbnails_ = std::move(thumbnails);
  bar->build();
  return bar;
}

void LFFilterBar::build() {
  setBackgroundColor(UIColor::colorWithWhite_alpha(34 / 255.0, 0.85));
  auto listener = delegate.lock();
  WeakRef<LFFilterBar> weak = std::static_pointer_cast<LFFilterBar>(self());
  for (std::size_t i = 0; i < types_.size(); ++i) {
    const int type = types_[i];
    Ref<UIButton> cell = UIButton::buttonWithType(UIButtonTypeCustom);
    // Cells are 70 wide with gaps of 6 after a margin of 10, so the third cell starts at 10 + 76 *
    // 2 = 162.
    cell->setFrame({{10 + (kCell + 6) * static_cast<double>(i), 10}, {kCell, kCell}});
    cell->setTitle_forState(listener != nullptr ? listener->lf_filterBarName_type(type) : "",
                            UIControlStateNormal);
    cell->setTitleColor_forState(color_, UIControlStateNormal);
    cell->setTitleColor_forState(selectedColor_, UIControlStateSelected);
    cell->setSelected(type == selected_);
    cell->addHandler_forControlEvents(
        [weak, type](const Ref<UIControl>&, UIControlEvents) {
          if (auto me = weak.lock()) me->selectType(type);
        },
        UIControlEventTouchUpInside);
    cells_.push_back(cell);
    addSubview(cell);
    if (!thumbnails_) continue;
    WeakRef<UIButton> weakCell = cell;
    // The job takes its own copy of the function and a weak reference to the cell, so the bar can
    // go away while a thumbnail is being made. The image is set back on the main queue, as views
    // may be changed only there; if the cell is gone by then, the image is dropped.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [make = thumbnails_, type, weakCell] {
                     Ref<UIImage> thumbnail = make(type);
                     if (thumbnail == nullptr) return;
                     dispatch_async(dispatch_get_main_queue(), [weakCell, thumbnail] {
                       if (auto shown = weakCell.lock()) {
                         shown->setBackgroundImage_forState(thumbnail, UIControlStateNormal);
                       }
                     });
                   });
  }
}

void LFFilterBar::selectType(int type) {
  selected_ = type;
  // cells_ and types_ share their order. A type the bar does not list leaves no cell selected, yet
  // it is stored and reported all the same.
  for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->setSelected(types_[i] == type);
  if (auto listener = delegate.lock()) listener->lf_filterBar_didSelectType(*this, type);
}
