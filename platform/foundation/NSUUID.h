#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A random (version 4) identifier, written as the device writes it: upper-case hex in groups
// of 8-4-4-4-12.
class NSUUID {
 public:
  static NSUUID UUID();
  // Accepts either case; answers nullopt for anything but the 36-character form.
  static std::optional<NSUUID> fromString(std::string_view text);

  std::string UUIDString() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  bool operator==(const NSUUID&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};
