/*
 * Works out, for text kept as UTF-8, the UTF-16 range and the resulting string of an edit at its
 * end, and puts a control's questions and notices to its delegate by selector name. Two local
 * helpers find character boundaries in the bytes, and the length and range functions build on
 * them. No state is kept between calls.
 */
#include "platform/uikit/UITextEditing.h"

#include "platform/objc/MessageSend.h"

#include "platform/foundation/UTF8.h"

namespace {
// The byte length of the character that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
  // Reads the length from the high bits, so the caller must stand on the first byte of a
  // character: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  return 4;
}

// Steps back over continuation bytes (10xxxxxx). "aé" is 61 C3 A9, so the walk passes A9 and stops
// at 1; an empty text gives 0.
std::size_t lastCharacterStart(std::string_view text) {
  std::size_t at = text.size();
  while (at > 0) {
    --at;
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) break;
  }
  return at;
}
}  // namespace

std::vector<std::string> UITextEditing::characters(std::string_view text) {
  std::string clean;
  // Repairing comes first because the loop trusts each lead byte to be followed by its whole
  // sequence.
  UTF8::appendRepairing(clean, text);
  std::vector<std::string> out;
  for (std::size_t at = 0; at < clean.size();) {
    const std::size_t n = sequenceLength(static_cast<unsigned char>(clean[at]));
    out.push_back(clean.substr(at, n));
    at += n;
  }
  return out;
}

unsigned long UITextEditing::utf16Length(std::string_view text) {
  unsigned long units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = sequenceLength(static_cast<unsigned char>(text[at]));
    // Four-byte sequences lie above U+FFFF and take a surrogate pair.
    units += n == 4 ? 2 : 1;
    at += n;
  }
  return units;
}

NSRange UITextEditing::endRange(std::string_view text) {
  return {utf16Length(text), 0};
}

NSRange UITextEditing::lastCharacterRange(std::string_view text) {
  if (text.empty()) return {0, 0};
  const std::size_t start = lastCharacterStart(text);
  // For "a😀" the last character is 2 units of 3, giving {1, 2}.
  const unsigned long last = utf16Length(text.substr(start));
  return {utf16Length(text) - last, last};
}

std::string UITextEditing::withoutLastCharacter(std::string_view text) {
  return std::string(text.substr(0, text.empty() ? 0 : lastCharacterStart(text)));
}

bool UITextEditing::delegateAllows(const Ref<NSObject>& delegate, const char* selector,
                                   const Ref<NSObject>& sender) {
  SEL sel = sel_registerName(selector);
  if (delegate == nullptr || !delegate->respondsToSelector(sel)) return true;
  return objc_msgSend<bool>(delegate, sel, sender);
}

bool UITextEditing::delegateAllowsChange(const Ref<NSObject>& delegate, const char* selector,
                                         const Ref<NSObject>& sender, NSRange range,
                                         const std::string& replacement) {
  SEL sel = sel_registerName(selector);
  if (delegate == nullptr || !delegate->respondsToSelector(sel)) return true;
  return objc_msgSend<bool>(delegate, sel, sender, range, replacement);
}

void UITextEditing::tellDelegate(const Ref<NSObject>& delegate, const char* selector,
                                 const Ref<NSObject>& sender) {
  SEL sel = sel_registerName(selector);
  if (delegate != nullptr && delegate->respondsToSelector(sel)) objc_msgSend(delegate, sel, sender);
}
