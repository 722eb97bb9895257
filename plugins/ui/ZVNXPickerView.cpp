/*
 * Shows a sheet with a wheel picker at the bottom of the key window and reports the chosen rows
 * through blocks. Configuring stores the columns and rows, builds the views on first use and
 * reloads the wheel; it comes before showing, because the slide moves the panel that it builds.
 * The picker then asks this object for its columns, row counts and labels, all read from
 * dataRange_. Each selection the picker reports is written to dataValue_, and the change and
 * confirm blocks receive copies of it. A shared flag keeps the show and hide animations from
 * overlapping.
 */
#include "plugins/ui/ZVNXPickerView.h"

#include <algorithm>
#include <cmath>

#include "host/ZVLocalizable.h"
#include "platform/foundation/NSArray.h"
#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(ZVNXPickerView) {
  using P = ZVNXPickerView;
  // The picker and the buttons reach these methods by selector text, so "_cancel" and "_done" must
  // match the actions given to the buttons in configPickerView.
  builder.method<&P::numberOfComponentsInPickerView>("numberOfComponentsInPickerView:")
      .method<&P::pickerView_numberOfRowsInComponent>("pickerView:numberOfRowsInComponent:")
      .method<&P::pickerView_rowHeightForComponent>("pickerView:rowHeightForComponent:")
      .method<&P::pickerView_viewForRow_forComponent_reusingView>(
          "pickerView:viewForRow:forComponent:reusingView:")
      .method<&P::pickerView_didSelectRow_inComponent>("pickerView:didSelectRow:inComponent:")
      .method<&P::cancelTapped>("_cancel")
      .method<&P::doneTapped>("_done")
      .adopts("UIPickerViewDataSource")
      .adopts("UIPickerViewDelegate");
}

namespace {
using Json = nlohmann::ordered_json;

int systemMajor() {
  return UIDeviceSettings::current().majorSystemVersion();
}

// A selected row as the page gave it; values that are not numbers count as row 0.
long rowOf(const Json& value) {
  if (!value.is_number()) return 0;
  const double row = value.get<double>();
  // Clamped before the cast, because casting a double that does not fit into a long is undefined.
  // 2.7 becomes 2, 1e300 becomes 1e15, and infinity or NaN becomes 0.
  return std::isfinite(row) ? static_cast<long>(std::clamp(row, -1e15, 1e15)) : 0;
}

// Strings appear without quotes and other values as their JSON text, so the number 7 reads "7".
std::string rowText(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}
}  // namespace

// Adds the key window's bottom inset, so the panel reaches the screen's edge while its content
// keeps its height. It is worked out at each call and so follows the current key window.
double ZVNXPickerView::panelHeight() {
  double height = kPanelHeight;
  Ref<UIWindow> key = UIApplication::sharedApplication()->keyWindow();
  if (systemMajor() >= 11 && key != nullptr) height += key->safeAreaInsets().bottom;
  return height;
}

// The hidden frame lies just below the screen. With a screen 800 high and a panel of 300, y is 500
// when shown and 800 when hidden.
CGRect ZVNXPickerView::panelFrame(bool shown) const {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const double height = panelHeight();
  return CGRectMake(0, shown ? screen.size.height - height : screen.size.height, screen.size.width,
                    height);
}

void ZVNXPickerView::showWithData(Data data) {
  configPickerData(data);
  show();
}

// Changes the content without showing the sheet, so one that is on screen stays there and one that
// is not stays away.
void ZVNXPickerView::updateData(Data data) {
  configPickerData(data);
}

// Each key is taken on its own: data with only "value" keeps the earlier columns, and data with
// only "range" keeps the earlier rows. Null data changes nothing.
void ZVNXPickerView::configPickerData(const Data& data) {
  static const Data none = std::make_shared<const Json>(Json::array());
  if (data == nullptr) return;
  if (data->is_object() && data->contains("range") && (*data)["range"].is_array()) {
    const Json& range = (*data)["range"];
    // One entry that is not an array rejects the whole range, and the picker is then left with no
    // columns.
    const bool columns = std::all_of(range.begin(), range.end(),
                                     [](const Json& column) { return column.is_array(); });
    // This pointer shares ownership of the whole document but points at its range, so the columns
    // stay valid without being copied.
    dataRange_ = columns ? Data(data, &range) : none;
  }
  if (data->is_object() && data->contains("value") && (*data)["value"].is_array()) {
    dataValue_ = Json::array();
    for (const Json& value : (*data)["value"]) dataValue_.push_back(rowOf(value));
  }
  if (picker_ == nullptr) configPickerView();
  refreshPicker();
}

void ZVNXPickerView::refreshPicker() {
  // The wheel must know the new columns before rows are selected in them, or the selection would
  // be checked against the old ones.
  picker_->reloadAllComponents();
  Json values = dataValue_;
  for (std::size_t i = 0; i < dataRange_->size(); ++i) {
    // Columns without a given row start at 0: with three columns, [2] becomes [2,0,0].
    if (i >= values.size()) values.push_back(0);
    const long row = rowOf(values[i]);
    const long rows = static_cast<long>((*dataRange_)[i].size());
    // A row outside its column selects row 0, so the wheel is not asked for a row that does not
    // exist.
    picker_->selectRow_inComponent_animated(row >= 0 && row < rows ? row : 0, static_cast<long>(i),
                                            false);
  }
  dataValue_ = std::move(values);
}

void ZVNXPickerView::configPickerView() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  setFrame(screen);
  setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.4));
  // The view owns the recognizer and the recognizer its handler, so a strong reference in the
  // handler would keep all of them alive for good.
  WeakRef<ZVNXPickerView> weak = std::static_pointer_cast<ZVNXPickerView>(shared_from_this());
  auto tap = objc_new<UITapGestureRecognizer>();
  tap->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
    Ref<ZVNXPickerView> me = weak.lock();
    if (me == nullptr || recognizer->state() != UIGestureRecognizerStateRecognized) return;
    // Only the backdrop cancels: taps on the panel are its own.
    if (!CGRectContainsPoint(me->panel_->frame(), recognizer->locationInView(me))) {
      me->cancelTapped();
    }
  });
  // The panel's buttons and wheel keep their touches.
  tap->setCancelsTouchesInView(false);
  addGestureRecognizer(tap);

  const double height = panelHeight();
  // The panel starts in its hidden place below the screen, from where show() slides it up.
  panel_ = objc_new<UIView>()->initWithFrame(panelFrame(false));
  panel_->setBackgroundColor(UIColor::clearColor());
  toolbar_ = objc_new<UIToolbar>();
  toolbar_->initWithFrame(CGRectMake(0, 0, screen.size.width, UIToolbar::kHeight));
  auto item = [this](const char* key, const char* action) -> Ref<NSObject> {
    auto button = objc_new<UIBarButtonItem>()->initWithTitle_style_target_action(
        ZVLocalizable::userLocalizedStringForKey(key), UIBarButtonItemStylePlain, self(),
        sel_registerName(action));
    button->setWidth(kButtonWidth);
    return button;
  };
  // The flexible space pushes Cancel to the left and OK to the right, each 20 points from the
  // edge.
  toolbar_->setItems(
      NSArray::arrayWithObjects({UIBarButtonItem::fixedSpaceItemOfWidth(20),
                                 item("Cancel", "_cancel"), UIBarButtonItem::flexibleSpaceItem(),
                                 item("OK", "_done"), UIBarButtonItem::fixedSpaceItemOfWidth(20)}));
  picker_ = objc_new<UIPickerView>();
  // The wheel takes all the height the toolbar leaves, the bottom inset included.
  picker_->initWithFrame(
      CGRectMake(0, UIToolbar::kHeight, screen.size.width, height - UIToolbar::kHeight));
  // Dynamic colours exist from system 13 on and are chosen again when the style changes; older
  // systems get the light colour.
  picker_->setBackgroundColor(
      systemMajor() >= 13 ? UIColor::colorWithDynamicProvider([](UIUserInterfaceStyle style) {
        return style == UIUserInterfaceStyleDark ? UIColor::colorWithWhite_alpha(0, 0.9)
                                                 : UIColor::colorWithWhite_alpha(1, 0.95);
      })
                          : UIColor::colorWithWhite_alpha(1, 0.95));
  picker_->setDataSource(self());
  picker_->setDelegate(self());
  panel_->addSubview(toolbar_);
  panel_->addSubview(picker_);
  addSubview(panel_);
}

void ZVNXPickerView::show() {
  Ref<UIWindow> key = UIApplication::sharedApplication()->keyWindow();
  if (key == nullptr) return;
  // Done before the animation test, so a call during an animation still puts the sheet on top of
  // the key window.
  key->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
  if (isAnimating_) return;
  isAnimating_ = true;
  setHidden(false);
  setAlpha(0);
  WeakRef<ZVNXPickerView> weak = std::static_pointer_cast<ZVNXPickerView>(shared_from_this());
  // Worked out anew at each showing, so a changed screen size or bottom inset is taken into
  // account.
  const CGRect shown = panelFrame(true);
  UIView::animateWithDuration_animations_completion(
      kAnimation,
      [weak, shown] {
        if (Ref<ZVNXPickerView> me = weak.lock()) {
          me->panel_->setFrame(shown);
          me->setAlpha(1);
        }
      },
      [weak](bool) {
        if (Ref<ZVNXPickerView> me = weak.lock()) me->isAnimating_ = false;
      });
}

// Slides the panel out and fades the sheet; it leaves its window only when that has ended. A call
// during an animation in either direction is ignored.
void ZVNXPickerView::hide() {
  if (isAnimating_) return;
  isAnimating_ = true;
  // The sheet keeps itself until it has left its window.
  Ref<ZVNXPickerView> me = std::static_pointer_cast<ZVNXPickerView>(shared_from_this());
  const CGRect hidden = panelFrame(false);
  UIView::animateWithDuration_animations_completion(
      kAnimation,
      [me, hidden] {
        me->panel_->setFrame(hidden);
        me->setAlpha(0);
      },
      [me](bool) {
        me->setHidden(true);
        me->isAnimating_ = false;
        me->removeFromSuperview();
      });
}

// Takes the sheet away at once, without animation. The blocks go first, so nothing that happens
// afterwards reaches the page.
void ZVNXPickerView::dismissSilently() {
  confirmBlock_ = nullptr;
  changeBlock_ = nullptr;
  cancelBlock_ = nullptr;
  setHidden(true);
  removeFromSuperview();
}

// Stays true while the sheet slides out, since it is removed only at the end of that animation.
bool ZVNXPickerView::isOnScreen() const {
  return superview() != nullptr;
}

// Serves both the Cancel button and a tap on the backdrop. The block runs as soon as the slide has
// started, not when it ends.
void ZVNXPickerView::cancelTapped() {
  hide();
  if (cancelBlock_) cancelBlock_();
}

void ZVNXPickerView::doneTapped() {
  hide();
  // Hands over a copy, so later turns of the wheel do not change what the receiver holds.
  if (confirmBlock_) confirmBlock_(Json(dataValue_));
}

// A column number out of range gives an empty array, so the row count reads 0 and the label lookup
// finds nothing.
const Json& ZVNXPickerView::column(long component) const {
  static const Json none = Json::array();
  if (component < 0 || component >= static_cast<long>(dataRange_->size())) return none;
  return (*dataRange_)[static_cast<std::size_t>(component)];
}

long ZVNXPickerView::numberOfComponentsInPickerView(Ref<UIPickerView>) {
  return static_cast<long>(dataRange_->size());
}

long ZVNXPickerView::pickerView_numberOfRowsInComponent(Ref<UIPickerView>, long component) {
  return static_cast<long>(column(component).size());
}

double ZVNXPickerView::pickerView_rowHeightForComponent(Ref<UIPickerView>, long) {
  return kRowHeight;
}

Ref<UIView> ZVNXPickerView::pickerView_viewForRow_forComponent_reusingView(Ref<UIPickerView> picker,
                                                                           long row, long component,
                                                                           Ref<UIView> reusing) {
  auto label = std::dynamic_pointer_cast<UILabel>(reusing);
  // A view the picker offers for reuse is taken only if it is a label; otherwise a new one is made
  // to the column's row size.
  if (label == nullptr) {
    label = objc_new<UILabel>();
    const CGSize size = picker->rowSizeForComponent(component);
    label->initWithFrame(CGRectMake(0, 0, size.width, size.height));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(systemMajor() >= 13 ? UIColor::labelColor() : UIColor::blackColor());
  }
  const Json& rows = column(component);
  // The text is set on reused labels too, and emptied for a row out of range, so no label keeps
  // the text of an earlier row.
  label->setText(row >= 0 && row < static_cast<long>(rows.size())
                     ? rowText(rows[static_cast<std::size_t>(row)])
                     : "");
  return label;
}

void ZVNXPickerView::pickerView_didSelectRow_inComponent(Ref<UIPickerView>, long row,
                                                         long component) {
  // refreshPicker gives each column an entry in dataValue_, so this stops only column numbers
  // outside the list.
  if (component < 0 || component >= static_cast<long>(dataValue_.size())) return;
  // With [0,2] stored, row 4 in column 1 makes [0,4], and the change block receives the whole
  // list.
  dataValue_[static_cast<std::size_t>(component)] = row;
  if (changeBlock_) changeBlock_(Json(dataValue_));
}
