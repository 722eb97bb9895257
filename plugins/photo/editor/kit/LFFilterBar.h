// The filter tool's bar: one cell per filter type with its thumbnail and name; a tap on one
// hands its type to the delegate. Thumbnails are made by the given function on a global
// queue (it must hold nothing of the user interface). Main thread only otherwise.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIButton.h"

class LFFilterBar;

class LFFilterBarDelegate {
 public:
  virtual ~LFFilterBarDelegate() = default;
  virtual void lf_filterBar_didSelectType(LFFilterBar&, int) {}
  virtual std::string lf_filterBarName_type(int) { return ""; }
};

class LFFilterBar : public UIView {
  OBJC_CLASS(LFFilterBar, UIView);

  static Ref<LFFilterBar> barWithFrame_defaultType_types(
      CGRect frame, int defaultType, std::vector<int> types, const Ref<UIColor>& color,
      const Ref<UIColor>& selectedColor, std::weak_ptr<LFFilterBarDelegate> delegate,
      std::function<Ref<UIImage>(int)> thumbnails);

  std::weak_ptr<LFFilterBarDelegate> delegate;
  int selectedType() const { return selected_; }
  void selectType(int type);
  const std::vector<Ref<UIButton>>& cells() const { return cells_; }

 private:
  void build();

  std::function<Ref<UIImage>(int)> thumbnails_;
  std::vector<int> types_;
  std::vector<Ref<UIButton>> cells_;
  int selected_ = 0;
  Ref<UIColor> color_;
  Ref<UIColor> selectedColor_;
};
