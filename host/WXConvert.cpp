#include "host/WXConvert.h"

#include <cmath>
#include <cstdlib>

bool WXConvert::BOOL(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return value == "true" || value == "1";
  return false;
}

double WXConvert::CGFloat(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return 0;
  const std::string text = value.get<std::string>();
  char* end = nullptr;
  double number = std::strtod(text.c_str(), &end);
  std::string rest(end);
  if (end == text.c_str() || !(rest.empty() || rest == "px") || !std::isfinite(number)) return 0;
  return number;
}

long WXConvert::NSInteger(const Json& value) {
  double number = CGFloat(value);
  return std::fabs(number) < 9.2e18 ? static_cast<long>(number) : 0;
}

std::string WXConvert::NSString(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}
