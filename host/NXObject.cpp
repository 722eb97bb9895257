/*
 * Builds text for pages: a prefixed random id, and an array literal that joins script expressions
 * without quoting or escaping them.
 */
#include "host/NXObject.h"

#include "platform/foundation/NSUUID.h"

std::string NXObject::genUUID(const std::string& prefix) {
  return prefix + NSUUID::UUID().UUIDString();
}

std::string NXObject::JSArray(const std::vector<std::string>& expressions) {
  // Two brackets plus a comma per expression: "a" and "b" reserve 6 bytes for the 5 of [a,b].
  std::size_t size = 2;
  for (const std::string& expression : expressions) size += expression.size() + 1;
  std::string text;
  text.reserve(size);
  text += '[';
  for (std::size_t i = 0; i < expressions.size(); ++i) {
    if (i != 0) text += ',';
    text += expressions[i];
  }
  text += ']';
  return text;
}
