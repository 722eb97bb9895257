#pragma once

#include "platform/objc/NSObject.h"

// One comment for a danmaku view: when it enters (seconds of the data source's play time)
// and its kind (0 scrolls right to left; the only kind the view draws).
class DanmakuModel : public NSObject {
  OBJC_CLASS(DanmakuModel, NSObject);

  DanmakuModel() = default;
  explicit DanmakuModel(long type) : type_(type) {}

  long type() const { return type_; }
  double time() const { return time_; }
  void setTime(double seconds) { time_ = seconds; }

 private:
  long type_ = 0;
  double time_ = 0;
};
