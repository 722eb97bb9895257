#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// An immutable text object: how texts cross method entry points and the script bridge.
class NSString : public NSObject {
  OBJC_CLASS(NSString, NSObject);

  static Ref<NSString> make(std::string text);
  // The text of an object that is an NSString, or the empty text.
  static std::string textOf(id object);

  const std::string& UTF8String() const { return text_; }
  long length() const;
  bool isEqualToString(const std::string& other) const { return text_ == other; }
  std::string description() const override { return text_; }

 private:
  std::string text_;
};
