/*
 * Carries a name, a sender and a JSON payload, all fixed at construction.
 */
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

// What a notification centre hands to its observers.
class NSNotification : public NSObject {
  OBJC_CLASS(NSNotification, NSObject);

  NSNotification(std::string name, Ref<NSObject> object, nlohmann::ordered_json userInfo)
      : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}

  const std::string& name() const { return name_; }
  const Ref<NSObject>& object() const { return object_; }
  const nlohmann::ordered_json& userInfo() const { return userInfo_; }

 private:
  const std::string name_;
  // A strong reference: the sender lives at least as long as the notification, even if a handler
  // keeps it.
  const Ref<NSObject> object_;
  const nlohmann::ordered_json userInfo_;
};
