/*
 * Splits "KEY == %ld" into a key and a number, keeping other formats as plain text.
 */
#include "platform/foundation/NSPredicate.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSPredicate) {}

Ref<NSPredicate> NSPredicate::predicateWithFormat(const std::string& format, long argument) {
  auto predicate = objc_new<NSPredicate>();
  predicate->format_ = format;
  static const std::string kSuffix = " == %ld";
  // Strictly longer, so the key has at least one character: "mediaType == %ld" yields "mediaType".
  if (format.size() > kSuffix.size() &&
      format.compare(format.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
    const std::string key = format.substr(0, format.size() - kSuffix.size());
    // Letters only, which turns away compound formats such as "a == %ld AND b == %ld".
    if (key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
        std::string::npos) {
      predicate->key_ = key;
      predicate->value_ = argument;
    }
  }
  return predicate;
}

std::string NSPredicate::predicateFormat() const {
  if (key_.empty()) return format_;
  return key_ + " == " + std::to_string(value_);
}
