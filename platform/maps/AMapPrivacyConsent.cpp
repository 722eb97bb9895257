/*
 * Keeps the three consent values behind one mutex, so isGranted() sees a consistent set and never
 * half of an updatePrivacyShow().
 */
#include "platform/maps/AMapPrivacyConsent.h"

namespace {
struct State {
  std::mutex mutex;
  long show = AMapPrivacyConsent::notShow;
  long info = AMapPrivacyConsent::notContain;
  long agree = AMapPrivacyConsent::notAgree;
};

// Allocated on first use and never freed, so it stays usable during program exit.
State& state() {
  static auto* shared = new State;
  return *shared;
}
}  // namespace

void AMapPrivacyConsent::updatePrivacyShow(long show, long info) {
  std::lock_guard lock(state().mutex);
  state().show = show;
  state().info = info;
}

void AMapPrivacyConsent::updatePrivacyAgree(long agree) {
  std::lock_guard lock(state().mutex);
  state().agree = agree;
}

bool AMapPrivacyConsent::isGranted() {
  std::lock_guard lock(state().mutex);
  // Any value other than the three expected ones counts as not granted.
  return state().show == didShow && state().info == didContain && state().agree == didAgree;
}

void AMapPrivacyConsent::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().show = notShow;
  state().info = notContain;
  state().agree = notAgree;
}
