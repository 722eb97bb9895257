/*
 * Builds ASCII membership tables that say which characters stay unescaped in a URL component. The
 * component sets start from letters and digits and are changed through byAdding and byRemoving,
 * which return altered copies and leave their source as it was. The user set is the base of the
 * others, so a change to it reaches host, path, query and fragment too.
 */
#include "platform/foundation/NSCharacterSet.h"

namespace {
// RFC 3986 unreserved characters and sub-delimiters, shared by every URL component's set.
constexpr std::string_view kUnreservedPunctuation = "-._~";
constexpr std::string_view kSubDelimiters = "!$&'()*+,;=";
}  // namespace

NSCharacterSet NSCharacterSet::alphanumericCharacterSet() {
  NSCharacterSet set;
  for (int c = 0; c < 128; ++c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      set.members_.set(static_cast<std::size_t>(c));
    }
  }
  return set;
}

NSCharacterSet NSCharacterSet::URLUserAllowedCharacterSet() {
  return alphanumericCharacterSet().byAdding(kUnreservedPunctuation).byAdding(kSubDelimiters);
}

NSCharacterSet NSCharacterSet::URLPasswordAllowedCharacterSet() {
  return URLUserAllowedCharacterSet();
}

NSCharacterSet NSCharacterSet::URLHostAllowedCharacterSet() {
  // Colon and brackets let an IPv6 host such as [::1] through unescaped.
  return URLUserAllowedCharacterSet().byAdding(":[]");
}

NSCharacterSet NSCharacterSet::URLPathAllowedCharacterSet() {
  // A ';' would start path parameters in older URL grammars, so the device escapes it.
  return URLUserAllowedCharacterSet().byAdding(":@/").byRemoving(";");
}

NSCharacterSet NSCharacterSet::URLQueryAllowedCharacterSet() {
  // A '?' is legal inside a query, but '#' stays out because it would start the fragment.
  return URLUserAllowedCharacterSet().byAdding(":@/?");
}

NSCharacterSet NSCharacterSet::URLFragmentAllowedCharacterSet() {
  return URLQueryAllowedCharacterSet();
}

NSCharacterSet NSCharacterSet::characterSetWithCharactersInString(std::string_view characters) {
  return NSCharacterSet().byAdding(characters);
}

bool NSCharacterSet::characterIsMember(char c) const {
  // A plain char may be signed: byte 0xC3 must become 195, not a negative number, for the range
  // check to reject it.
  const auto code = static_cast<unsigned char>(c);
  return code < 128 && members_.test(code);
}

NSCharacterSet NSCharacterSet::byAdding(std::string_view characters) const {
  NSCharacterSet set = *this;
  for (char c : characters) {
    // bitset::set throws for positions from 128 up, so bytes outside ASCII are skipped.
    if (static_cast<unsigned char>(c) < 128) set.members_.set(static_cast<unsigned char>(c));
  }
  return set;
}

NSCharacterSet NSCharacterSet::byRemoving(std::string_view characters) const {
  NSCharacterSet set = *this;
  for (char c : characters) {
    if (static_cast<unsigned char>(c) < 128) set.members_.reset(static_cast<unsigned char>(c));
  }
  return set;
}
