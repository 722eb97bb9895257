#pragma once

#include <string>

#include "host/NXPlugin.h"

// A payment channel: the base of the classes the "Payment" feature's "extends" names. Created
// with plain `init` by NXPlatbyManager, which passes on the calls a page makes for the
// channel's id (`type`, matched without regard to case). Every operation does nothing here;
// a channel overrides what it supports. Main thread only.
class NXPlatby : public NXPlugin {
  OBJC_CLASS(NXPlatby, NXPlugin);

  Ref<NSObject> init() override;

  // The channel can pay now.
  bool serviceReady() const { return serviceReady_; }
  void setServiceReady(bool ready) { serviceReady_ = ready; }
  const std::string& type() const { return type_; }
  void setType(std::string type) { type_ = std::move(type); }
  // The display name (the object's description, as on the device).
  std::string description() const override { return description_; }
  void setDescription(std::string description) { description_ = std::move(description); }

  // [channel id, order, callback id].
  virtual void request(Ref<NXMethod> method);
  // [channel id, callback id].
  virtual void requestOrder(Ref<NXMethod> method);
  virtual void installService();
  virtual void restoreComplateRequest(Ref<NXMethod> method);
  // [channel id, callback id].
  virtual void addRequestListener(Ref<NXMethod> method);
  virtual void removeRequestListener(Ref<NXMethod> method);
  // The store receipt; empty for none.
  virtual std::string appStoreReceipt();
  virtual void finishTransactionRequest(Ref<NXMethod> method);
  // {"description", "id", "serviceReady"} for pages.
  virtual Json JSDict();

 private:
  bool serviceReady_ = false;
  std::string type_;
  std::string description_;
};
