/*
 * Percent-encodes text against one fixed set of allowed characters: "a b" becomes "a%20b", and
 * "a%20b" stays as it is.
 */
#include "host/ZVURLEncoding.h"

#include "platform/foundation/PercentEncoding.h"

std::string ZVURLEncoding::zv_URLEncode(std::string_view text) {
  static const NSCharacterSet allowed =
      NSCharacterSet::alphanumericCharacterSet().byAdding("-._~:/?#[]@!$&'()*+,;=%");
  return PercentEncoding::encode(text, allowed);
}
