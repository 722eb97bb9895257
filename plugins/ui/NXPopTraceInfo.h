#pragma once

#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

// The record of one open dialog of the native dialog plugin: its kind, the page callback that
// gets its answer, and the dialog itself, held weakly so a record never keeps a dialog alive.
// Kinds: 3 custom alert (confirm), 4 old alert view (prompt), 5 old action sheet, 6 action
// sheet controller.
class NXPopTraceInfo final : public NSObject {
  OBJC_CLASS(NXPopTraceInfo, NSObject);

  static Ref<NXPopTraceInfo> infoWithType_cb(long type, const std::string& callbackId);
  // The object's address as "%p" prints it: the key a dialog's record is filed under.
  static std::string getObjectKey(const NSObject* object);

  long type() const { return type_; }
  const std::string& JSCbID() const { return JSCbID_; }
  Ref<NSObject> alertView() const { return alertView_.lock(); }
  void setAlertView(const Ref<NSObject>& view) { alertView_ = view; }
  Ref<NSObject> actionSheet() const { return actionSheet_.lock(); }
  void setActionSheet(const Ref<NSObject>& sheet) { actionSheet_ = sheet; }
  // Kind 5: one flag per page button, 1 destructive, 0 normal.
  const std::vector<long>& buttonIndexs() const { return buttonIndexs_; }
  void setButtonIndexs(std::vector<long> flags) { buttonIndexs_ = std::move(flags); }

 private:
  long type_ = 0;
  std::string JSCbID_;
  WeakRef<NSObject> alertView_;
  WeakRef<NSObject> actionSheet_;
  std::vector<long> buttonIndexs_;
};
