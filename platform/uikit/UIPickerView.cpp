/*
 * Keeps one wheel per component, with its row count, its selection and the views of the rows near
 * the selection, filled from the data source and the delegate. Setting either of them only clears
 * loaded_; the next query reloads everything. A reload runs count() and then showRows() for each
 * wheel: the first brings the selection into range, the second builds the views around it.
 * Selecting from code is silent, while selectRowAsUser_inComponent() also tells the delegate.
 * Counts and sizes come from outside, so they are limited before use.
 */
#include "platform/uikit/UIPickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/objc/NSString.h"
#include "platform/uikit/UIDelegateSend.h"

OBJC_IMPLEMENT(UIPickerView) {
  using P = UIPickerView;
  builder.method<&P::dataSource>("dataSource")
      .method<&P::setDataSource>("setDataSource:")
      .method<&P::delegate>("delegate")
      .method<&P::setDelegate>("setDelegate:")
      .method<&P::showsSelectionIndicator>("showsSelectionIndicator")
      .method<&P::setShowsSelectionIndicator>("setShowsSelectionIndicator:")
      .method<&P::numberOfComponents>("numberOfComponents")
      .method<&P::numberOfRowsInComponent>("numberOfRowsInComponent:")
      .method<&P::reloadAllComponents>("reloadAllComponents")
      .method<&P::reloadComponent>("reloadComponent:")
      .method<&P::selectedRowInComponent>("selectedRowInComponent:")
      .method<&P::selectRow_inComponent_animated>("selectRow:inComponent:animated:")
      .method<&P::selectRowAsUser_inComponent>("selectRowAsUser:inComponent:")
      .method<&P::rowSizeForComponent>("rowSizeForComponent:")
      .method<&P::viewForRow_forComponent>("viewForRow:forComponent:");
}

namespace {
// The device's wheel height and row height.
constexpr double kDefaultHeight = 216;
constexpr double kRowHeight = 44;
// Rows shown on each side of the selected one.
constexpr long kRowsAround = 2;
// Hostile data sources get no more wheels than this.
constexpr long kMaxComponents = 64;

// A missing, infinite, NaN, zero or negative answer gives the fallback, as such a value would
// spoil the frames computed from it: an asked height of -5 becomes 44.
double sane(std::optional<double> asked, double fallback) {
  return asked && std::isfinite(*asked) && *asked > 0 ? *asked : fallback;
}
}  // namespace

Ref<UIView> UIPickerView::initWithFrame(CGRect frame) {
  if (frame.size.height <= 0) frame.size.height = kDefaultHeight;
  return UIView::initWithFrame(frame);
}

void UIPickerView::setDataSource(const Ref<NSObject>& source) {
  dataSource_ = source;
  // Nothing is asked yet; the old wheels stay until the next call that needs them, so a source can
  // be set before its data is ready.
  loaded_ = false;
}

void UIPickerView::setDelegate(const Ref<NSObject>& delegate) {
  delegate_ = delegate;
  loaded_ = false;
}

long UIPickerView::numberOfComponents() {
  loadIfNeeded();
  return static_cast<long>(wheels_.size());
}

long UIPickerView::numberOfRowsInComponent(long component) {
  loadIfNeeded();
  if (component < 0 || component >= numberOfComponents()) return 0;
  return wheels_[static_cast<std::size_t>(component)].rows;
}

void UIPickerView::reloadAllComponents() {
  // Set before any other work: reloadComponent() and the size queries call loadIfNeeded(), which
  // would otherwise come back here without end.
  loaded_ = true;
  // No answer counts as 0, and the clamp turns -3 into 0 and 1000 into 64.
  const long components = std::clamp(
      UIDelegateAsk<long>(dataSource(), "numberOfComponentsInPickerView:", me()).value_or(0), 0L,
      kMaxComponents);
  // Wheels about to be cut off still have row views in the picker, and after the resize nothing
  // here could find them to remove.
  for (long component = components; component < static_cast<long>(wheels_.size()); ++component) {
    for (const Ref<UIView>& view : wheels_[static_cast<std::size_t>(component)].shown) {
      view->removeFromSuperview();
    }
  }
  // Wheels that remain keep their selection, which count() then fits to the new number of rows.
  wheels_.resize(static_cast<std::size_t>(components));
  for (long component = 0; component < components; ++component) reloadComponent(component);
}

void UIPickerView::reloadComponent(long component) {
  loadIfNeeded();
  if (component < 0 || component >= static_cast<long>(wheels_.size())) return;
  // The order matters: showRows() relies on the row count and selection that this call has just
  // brought up to date.
  count(component);
  showRows(component);
}

long UIPickerView::selectedRowInComponent(long component) {
  loadIfNeeded();
  if (component < 0 || component >= numberOfComponents()) return -1;
  const Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
  // An empty wheel stores 0 as its selection but reports -1.
  return wheel.rows == 0 ? -1 : wheel.selected;
}

void UIPickerView::selectRow_inComponent_animated(long row, long component, bool) {
  // numberOfRowsInComponent() loads the wheels if needed and gives 0 for a bad component, so this
  // one test covers both indices.
  if (row < 0 || row >= numberOfRowsInComponent(component)) return;
  wheels_[static_cast<std::size_t>(component)].selected = row;
  showRows(component);
}

bool UIPickerView::selectRowAsUser_inComponent(long row, long component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
  selectRow_inComponent_animated(row, component, true);
  // Sent once the selection is in place, so a delegate that asks for the selected row gets the new
  // one.
  UIDelegateTell(delegate(), "pickerView:didSelectRow:inComponent:", me(), row, component);
  return true;
}

std::string UIPickerView::titleForRow_forComponent(long row, long component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return "";
  Ref<NSObject> title =
      UIDelegateAsk<Ref<NSObject>>(delegate(), "pickerView:titleForRow:forComponent:", me(), row,
                                   component)
          .value_or(nullptr);
  return NSString::textOf(title.get());
}

CGSize UIPickerView::rowSizeForComponent(long component) {
  // At least 1, to avoid dividing by zero. A picker 320 wide with two components offers 160 to
  // each when the delegate names no width.
  const long components = std::max(1L, numberOfComponents());
  const double share = bounds().size.width / static_cast<double>(components);
  return {
      sane(UIDelegateAsk<double>(delegate(), "pickerView:widthForComponent:", me(), component),
           share),
      sane(UIDelegateAsk<double>(delegate(), "pickerView:rowHeightForComponent:", me(), component),
           kRowHeight)};
}

Ref<UIView> UIPickerView::viewForRow_forComponent(long row, long component) {
  if (row < 0 || row >= numberOfRowsInComponent(component)) return nullptr;
  const Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
  // The first view belongs to row firstShown: with rows 3 to 7 shown, row 5 is at index 2. Rows
  // further away have no view and give null.
  const long index = row - wheel.firstShown;
  if (index < 0 || index >= static_cast<long>(wheel.shown.size())) return nullptr;
  return wheel.shown[static_cast<std::size_t>(index)];
}

Ref<UIPickerView> UIPickerView::me() {
  return std::static_pointer_cast<UIPickerView>(self());
}

void UIPickerView::loadIfNeeded() {
  if (!loaded_) reloadAllComponents();
}

void UIPickerView::count(long component) {
  Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
  wheel.rows = std::max(
      0L, UIDelegateAsk<long>(dataSource(), "pickerView:numberOfRowsInComponent:", me(), component)
              .value_or(0));
  // If row 7 was selected and only 4 rows are left, the selection becomes 3; with no rows it is 0.
  wheel.selected = std::clamp(wheel.selected, 0L, std::max(0L, wheel.rows - 1));
}

// Lays the selected row in the middle of the wheel with its neighbours above and below;
// the views the wheel had are offered back to the delegate for reuse.
void UIPickerView::showRows(long component) {
  Wheel& wheel = wheels_[static_cast<std::size_t>(component)];
  // The old vector keeps the views alive after they leave the picker, so they can still be offered
  // below.
  std::vector<Ref<UIView>> old = std::exchange(wheel.shown, {});
  for (const Ref<UIView>& view : old) view->removeFromSuperview();
  // Row 5 of 10 shows rows 3 to 7, and row 0 shows rows 0 to 2. In an empty wheel the last row is
  // -1, so the loop does not run.
  wheel.firstShown = std::max(0L, wheel.selected - kRowsAround);
  const long last = std::min(wheel.rows - 1, wheel.selected + kRowsAround);
  const CGSize size = rowSizeForComponent(component);
  double x = 0;
  // Widths are summed one by one because the delegate may give each component its own.
  for (long before = 0; before < component; ++before) x += rowSizeForComponent(before).width;
  // The top edge of the selected row: at height 216 with rows of 44 it is 86, so the row above
  // starts at 42 and the one below at 130.
  const double middle = bounds().size.height / 2 - size.height / 2;
  for (long row = wheel.firstShown; row <= last; ++row) {
    // Views are offered by position, not by row. After a step from row 5 to row 6, the view that
    // showed row 3 is offered for row 4, so the delegate has to fill it anew.
    const std::size_t reuse = static_cast<std::size_t>(row - wheel.firstShown);
    Ref<UIView> offered = reuse < old.size() ? old[reuse] : nullptr;
    Ref<UIView> view = UIDelegateAsk<Ref<UIView>>(
                           delegate(), "pickerView:viewForRow:forComponent:reusingView:", me(), row,
                           component, offered)
                           .value_or(nullptr);
    // A blank view takes the place of a missing one, so that positions in shown keep matching row
    // numbers, as viewForRow_forComponent() expects.
    if (view == nullptr) view = objc_new<UIView>();
    view->setFrame({{x, middle + static_cast<double>(row - wheel.selected) * size.height}, size});
    addSubview(view);
    wheel.shown.push_back(view);
  }
}
