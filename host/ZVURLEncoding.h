#pragma once

#include <string>
#include <string_view>

// The host's string category for addresses that pages hand over as typed.
class ZVURLEncoding {
 public:
  // Escapes (as UTF-8 %XX) every byte that may not stand in a URL: spaces, controls, non-ASCII
  // text and the few unsafe ASCII marks. Reserved characters and '%' stay, so an address that
  // is already escaped comes back unchanged.
  static std::string zv_URLEncode(std::string_view text);
};
