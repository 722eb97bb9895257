#pragma once

#include <mutex>

// The map SDK's one privacy-consent state, shared by its location manager, map view and
// search: whether the privacy terms were shown, whether they contain the SDK's part, and
// whether the user agreed. The SDK works only when all three hold. Any thread.
class AMapPrivacyConsent {
 public:
  enum ShowStatus { notShow = 0, didShow = 1 };
  enum InfoStatus { notContain = 0, didContain = 1 };
  enum AgreeStatus { notAgree = 0, didAgree = 1 };

  static void updatePrivacyShow(long show, long info);
  static void updatePrivacyAgree(long agree);
  static bool isGranted();
  static void resetForTesting();
};
