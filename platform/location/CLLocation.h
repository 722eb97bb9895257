#pragma once

#include "platform/objc/ClassBuilder.h"

// One position fix: WGS-84 degrees, metres, metres per second, degrees clockwise from true
// north, and the wall-clock time of the fix in seconds since 1970. A negative accuracy means
// that value is unknown; -1 speed or course means none was measured.
class CLLocation : public NSObject {
  OBJC_CLASS(CLLocation, NSObject);

  struct Fix {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0;
    double verticalAccuracy = -1;
    double speed = -1;
    double course = -1;
    double timestamp = 0;
  };

  static Ref<CLLocation> make(const Fix& fix);

  const Fix& fix() const { return fix_; }
  double latitude() const { return fix_.latitude; }
  double longitude() const { return fix_.longitude; }
  double altitude() const { return fix_.altitude; }
  double horizontalAccuracy() const { return fix_.horizontalAccuracy; }
  double verticalAccuracy() const { return fix_.verticalAccuracy; }
  double speed() const { return fix_.speed; }
  double course() const { return fix_.course; }
  double timestamp() const { return fix_.timestamp; }
  // Metres to another fix (0 for nil).
  double distanceFromLocation(Ref<CLLocation> other) const;

 private:
  Fix fix_;
};
