#pragma once

#include <bitset>
#include <string_view>

// A set of ASCII characters, enough to say which characters survive percent-encoding. Bytes
// outside ASCII are never members, so text beyond it is always encoded, as on the device.
class NSCharacterSet {
 public:
  static NSCharacterSet URLQueryAllowedCharacterSet();
  static NSCharacterSet URLPathAllowedCharacterSet();
  static NSCharacterSet URLFragmentAllowedCharacterSet();
  static NSCharacterSet URLHostAllowedCharacterSet();
  static NSCharacterSet URLUserAllowedCharacterSet();
  static NSCharacterSet URLPasswordAllowedCharacterSet();
  // ASCII letters and digits.
  static NSCharacterSet alphanumericCharacterSet();
  static NSCharacterSet characterSetWithCharactersInString(std::string_view characters);

  bool characterIsMember(char c) const;
  NSCharacterSet byAdding(std::string_view characters) const;
  NSCharacterSet byRemoving(std::string_view characters) const;

 private:
  std::bitset<128> members_;
};
