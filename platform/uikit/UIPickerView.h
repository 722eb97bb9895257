#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

// A set of wheels (components), each a list of rows with one selected, fed by a data source
// (`UIPickerViewDataSource`, weak) and labelled by a delegate (`UIPickerViewDelegate`, weak).
// Each wheel shows its selected row and the rows next to it as subviews, made by the delegate's
// pickerView:viewForRow:forComponent:reusingView:. Main thread only.
class UIPickerView : public UIView {
  OBJC_CLASS(UIPickerView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;

  Ref<NSObject> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const Ref<NSObject>& source);
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate);
  bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
  void setShowsSelectionIndicator(bool shows) { showsSelectionIndicator_ = shows; }

  long numberOfComponents();
  long numberOfRowsInComponent(long component);
  // Asks the data source again; each wheel keeps its selected row, moved to its last row when
  // the wheel became shorter.
  void reloadAllComponents();
  void reloadComponent(long component);
  // The selected row, or -1 for a wheel that does not exist or has no rows.
  long selectedRowInComponent(long component);
  // Selection in code: no delegate call. A row or wheel that does not exist is ignored.
  void selectRow_inComponent_animated(long row, long component, bool animated);
  // The user turns a wheel to `row`: selects it and tells the delegate
  // (pickerView:didSelectRow:inComponent:), as the wheel coming to rest does. Answers whether
  // the row exists.
  bool selectRowAsUser_inComponent(long row, long component);
  // The text the delegate gives a row (pickerView:titleForRow:forComponent:), or "".
  std::string titleForRow_forComponent(long row, long component);
  // The size of a wheel's rows: the delegate's width and height, else an equal share of the
  // width and 44 points.
  CGSize rowSizeForComponent(long component);
  // The view shown for a row, if that row is on screen.
  Ref<UIView> viewForRow_forComponent(long row, long component);

 private:
  struct Wheel {
    long rows = 0;
    long selected = 0;
    long firstShown = 0;
    std::vector<Ref<UIView>> shown;  // rows firstShown, firstShown + 1, ...
  };

  Ref<UIPickerView> me();
  void loadIfNeeded();
  void count(long component);
  void showRows(long component);

  WeakRef<NSObject> dataSource_;
  WeakRef<NSObject> delegate_;
  bool showsSelectionIndicator_ = false;
  bool loaded_ = false;
  std::vector<Wheel> wheels_;
};
