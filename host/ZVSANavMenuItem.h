#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// One row of the application window's menu: its title, the file of its icon (a system path or
// a name in the host's resource bundle; empty for none) and whether it shows as selected.
class ZVSANavMenuItem : public NSObject {
  OBJC_CLASS(ZVSANavMenuItem, NSObject);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& iconPath() const { return iconPath_; }
  void setIconPath(std::string path) { iconPath_ = std::move(path); }
  bool checked() const { return checked_; }
  void setChecked(bool checked) { checked_ = checked; }

 private:
  std::string title_;
  std::string iconPath_;
  bool checked_ = false;
};
