#pragma once

#include <functional>
#include <string>

#include "host/ZVSANavMenuStore.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UIImage;
class UILabel;

// The application window's title bar and its menu, over the window's container: a 44-point
// bar under the status bar (hidden until shown) and, while a menu shows, a list under the bar:
// the title row reports a click, an item row reports its index (the list stays open), a tap
// outside the list dismisses it. The model and the handlers stay until the next menu or
// `setShowMenuStore:` with nothing. Main thread only.
class MVRAppTitleBar : public UIView {
  OBJC_CLASS(MVRAppTitleBar, UIView);

  using ClickBlock = std::function<void()>;
  using DoneBlock = std::function<void(long index)>;
  using DismissBlock = std::function<void()>;

  static constexpr double kHeight = 44;
  static constexpr double kRowHeight = 44;
  static constexpr double kMenuWidth = 200;

  static Ref<MVRAppTitleBar> make(const Ref<UIView>& container);
  // The window's container changes when the host sets its own.
  void setContainer(const Ref<UIView>& container) { container_ = container; }

  bool isBarHidden() const { return barHidden_; }
  void setBarVisble(bool visible);
  // In the container's space: the width of the container, under the status bar.
  CGRect getBarRect() const;

  void showMenu_clickBlock_doneBlock_dismissBlock(const Ref<ZVSANavMenuStore>& store,
                                                  ClickBlock click, DoneBlock done,
                                                  DismissBlock dismiss);
  // Takes the list off the screen; the model and handlers stay.
  void dismissMenu();
  // Nothing (null) drops the model and its handlers.
  void setShowMenuStore(const Ref<ZVSANavMenuStore>& store);
  const Ref<ZVSANavMenuStore>& showMenuStore() const { return store_; }
  // The list on screen, if one is.
  Ref<UIView> menuView() const;

 private:
  void placeBar();
  Ref<UIButton> makeRow(const std::string& title, const Ref<UIImage>& icon, double top);
  void buildMenu(const Ref<UIView>& container);
  static Ref<UIImage> iconFor(const Ref<ZVSANavMenuItem>& item);

  WeakRef<UIView> container_;
  bool barHidden_ = true;
  Ref<UILabel> titleLabel_;
  Ref<ZVSANavMenuStore> store_;
  ClickBlock click_;
  DoneBlock done_;
  DismissBlock dismiss_;
  Ref<UIView> menu_;
};
