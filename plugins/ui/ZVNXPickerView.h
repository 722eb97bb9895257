#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIToolbar.h"

// A list picker sheet: a dim full-screen backdrop and a panel that slides up from the bottom
// edge with "Cancel" and "OK" over a wheel of one column per list. Data: {"range": [[row
// values...] per column], "value": [selected row per column]}. The wheel makes views only for
// the rows it shows and reuses them. "Cancel" and a tap on the backdrop run the cancel block,
// "OK" the confirm block with the selected rows, turning a column the change block; each hides
// the sheet first, which then leaves its window 0.35 s later. Main thread only.
class ZVNXPickerView final : public UIView {
  OBJC_CLASS(ZVNXPickerView, UIView);
  using Json = nlohmann::ordered_json;
  using ValueBlock = std::function<void(const Json&)>;

  void setConfirmBlock(ValueBlock block) { confirmBlock_ = std::move(block); }
  void setChangeBlock(ValueBlock block) { changeBlock_ = std::move(block); }
  void setCancelBlock(std::function<void()> block) { cancelBlock_ = std::move(block); }

  // The data is held, not copied: the rows are read from it as the wheels show them, so a long
  // list costs what a short one does. The holder keeps the data alive (a page call's
  // arguments, through an aliasing pointer).
  using Data = std::shared_ptr<const Json>;
  void showWithData(Data data);
  void updateData(Data data);
  // Takes the sheet away at once without running any block.
  void dismissSilently();
  // Until it has left its window (someone may still hold a sheet that has gone).
  bool isOnScreen() const;

  const Ref<UIView>& pickerView() const { return panel_; }
  const Ref<UIPickerView>& picker() const { return picker_; }
  bool isAnimating() const { return isAnimating_; }
  const Json& dataRange() const { return *dataRange_; }
  const Json& dataValue() const { return dataValue_; }
  static double panelHeight();

  // The wheel's data source and delegate.
  long numberOfComponentsInPickerView(Ref<UIPickerView> picker);
  long pickerView_numberOfRowsInComponent(Ref<UIPickerView> picker, long component);
  double pickerView_rowHeightForComponent(Ref<UIPickerView> picker, long component);
  Ref<UIView> pickerView_viewForRow_forComponent_reusingView(Ref<UIPickerView> picker, long row,
                                                             long component, Ref<UIView> reusing);
  void pickerView_didSelectRow_inComponent(Ref<UIPickerView> picker, long row, long component);
  void cancelTapped();
  void doneTapped();

  static constexpr double kPanelHeight = 260;
  static constexpr double kRowHeight = 44;
  static constexpr double kAnimation = 0.35;
  static constexpr double kButtonWidth = 64;

 private:
  void configPickerData(const Data& data);
  void refreshPicker();
  void configPickerView();
  void show();
  void hide();
  CGRect panelFrame(bool shown) const;
  const Json& column(long component) const;

  Ref<UIView> panel_;
  Ref<UIPickerView> picker_;
  Ref<UIToolbar> toolbar_;
  bool isAnimating_ = false;
  Data dataRange_ = std::make_shared<const Json>(Json::array());  // arrays, one a column
  Json dataValue_ = Json::array();
  ValueBlock confirmBlock_;
  ValueBlock changeBlock_;
  std::function<void()> cancelBlock_;
};
