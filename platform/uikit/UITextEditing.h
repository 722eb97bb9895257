// Editing at the end of a text, shared by the text field and the text view: the only edits
// the keyboard makes here are appending and deleting the last character; and their delegates'
// questions, which any signature answers (the method is only probed by name, as pages' classes
// declare BOOL their own way).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSRange.h"
#include "platform/objc/NSObject.h"

class UITextEditing {
 public:
  // The text's length in UTF-16 units (each character above U+FFFF counts two).
  static unsigned long utf16Length(std::string_view text);
  // The range that appending replaces: empty, at the end.
  static NSRange endRange(std::string_view text);
  // The range of the last character (empty for an empty text), and the text without it.
  static NSRange lastCharacterRange(std::string_view text);
  static std::string withoutLastCharacter(std::string_view text);
  // The text cut into characters (code points); each ill-formed part becomes U+FFFD.
  static std::vector<std::string> characters(std::string_view text);

  // A "B@:@" question about `sender`: YES when the delegate is gone or does not ask it.
  static bool delegateAllows(const Ref<NSObject>& delegate, const char* selector,
                             const Ref<NSObject>& sender);
  // A "B@:@{_NSRange=QQ}@" question about replacing `range` of the sender's text.
  static bool delegateAllowsChange(const Ref<NSObject>& delegate, const char* selector,
                                   const Ref<NSObject>& sender, NSRange range,
                                   const std::string& replacement);
  // A "v@:@" notice, when the delegate has the method.
  static void tellDelegate(const Ref<NSObject>& delegate, const char* selector,
                           const Ref<NSObject>& sender);
};
