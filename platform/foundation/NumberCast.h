// Page numbers into C scalars. Whole numbers keep every bit (wrapping like a C cast between
// integers); fractions and out-of-range doubles saturate, so no page value makes an undefined
// conversion.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

template <class T>
T nx_saturate(double value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (value > static_cast<double>(std::numeric_limits<T>::max())) {
      return std::numeric_limits<T>::infinity();
    }
    if (value < static_cast<double>(std::numeric_limits<T>::lowest())) {
      return -std::numeric_limits<T>::infinity();
    }
    return static_cast<T>(value);
  } else {
    if (std::isnan(value)) return T{};
    if (value <= static_cast<double>(std::numeric_limits<T>::lowest())) {
      return std::numeric_limits<T>::lowest();
    }
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
      return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
  }
}

// A number or boolean as T; zero for any other value.
template <class T>
T nx_numberAs(const nlohmann::ordered_json& value) {
  if (value.is_boolean()) return static_cast<T>(value.get<bool>() ? 1 : 0);
  if (value.is_number_unsigned()) return static_cast<T>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<T>(value.get<std::int64_t>());
  if (value.is_number_float()) return nx_saturate<T>(value.get<double>());
  return T{};
}
