/*
 * Makes text objects and counts their length from the UTF-8 bytes they hold.
 */
#include "platform/objc/NSString.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSString) {
  builder.scriptVisible().scriptMethod<&NSString::length>("length");
  builder.scriptMethod<&NSString::isEqualToString>("isEqualToString:");
}

Ref<NSString> NSString::make(std::string text) {
  auto string = objc_new<NSString>();
  string->text_ = std::move(text);
  return string;
}

std::string NSString::textOf(id object) {
  auto* string = dynamic_cast<NSString*>(object);
  return string == nullptr ? std::string() : string->text_;
}

// Length in UTF-16 code units, as the device counts it.
long NSString::length() const {
  long units = 0;
  for (unsigned char c : text_) {
    // Continuation bytes add nothing, and a four-byte character needs a surrogate pair: one ASCII
    // letter plus one such character is 1 + 2 = 3.
    if ((c & 0xC0) == 0x80) continue;
    units += (c >= 0xF0) ? 2 : 1;
  }
  return units;
}
