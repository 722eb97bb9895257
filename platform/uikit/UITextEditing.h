// Editing at the end of a text, shared by the text field and the text view: the only edits
// the keyboard makes here are appending and deleting the last character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSRange.h"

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
};
