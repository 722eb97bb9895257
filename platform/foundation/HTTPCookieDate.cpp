/*
 * Turns a loosely formatted cookie date into seconds since 1970. The text is split at delimiters,
 * and each token is offered to the fields still empty in a fixed order: time, day, month, year.
 * Only when all four are filled are the ranges checked and the date converted, by plain day
 * arithmetic that consults no system time zone.
 */
#include "platform/foundation/HTTPCookieDate.h"

#include <array>
#include <cctype>
#include <vector>

#include "platform/foundation/ASCIIText.h"

namespace {

bool isDelimiter(unsigned char c) {
  // The colon, 0x3A, lies in the gap between two ranges, so 10:20:30 stays one token.
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) result.push_back(text.substr(start, i - start));
  }
  return result;
}

bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads minDigits..maxDigits digits at `pos`; what follows must not be a digit.
std::optional<int> digits(std::string_view token, std::size_t& pos, std::size_t minDigits,
                          std::size_t maxDigits) {
  std::size_t count = 0;
  int value = 0;
  while (pos < token.size() && isDigit(token[pos]) && count < maxDigits) {
    value = value * 10 + (token[pos] - '0');
    ++pos;
    ++count;
  }
  // A digit beyond maxDigits rejects the token instead of cutting it short: with a limit of 2,
  // 1994 is no day, while 06th reads as 6.
  if (count < minDigits || (pos < token.size() && isDigit(token[pos]))) return std::nullopt;
  return value;
}

struct Fields {
  std::optional<std::array<int, 3>> time;
  std::optional<int> day;
  std::optional<int> month;
  std::optional<int> year;
};

std::optional<std::array<int, 3>> timeOf(std::string_view token) {
  std::array<int, 3> hms{};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= token.size() || token[pos] != ':') return std::nullopt;
      ++pos;
    }
    const auto field = digits(token, pos, 1, 2);
    if (!field) return std::nullopt;
    hms[i] = *field;
  }
  return hms;
}

std::optional<int> numberOf(std::string_view token, std::size_t minDigits, std::size_t maxDigits) {
  std::size_t pos = 0;
  return digits(token, pos, minDigits, maxDigits);
}

std::optional<int> monthOf(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (token.size() < 3) return std::nullopt;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (ASCIIText::equalsIgnoringCase(token.substr(0, 3), kMonths[i])) {
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

// The order settles ambiguous tokens: a two-digit number becomes the day first and the year only
// once the day is set, so 06-Nov-94 gives day 6, month 11, year 94. A failed attempt leaves its
// field empty for a later token.
void take(Fields& fields, std::string_view token) {
  if (!fields.time && (fields.time = timeOf(token))) return;
  if (!fields.day && (fields.day = numberOf(token, 1, 2))) return;
  if (!fields.month && (fields.month = monthOf(token))) return;
  if (!fields.year) fields.year = numberOf(token, 2, 4);
}

long long daysFromCivil(int year, int month, int day) {
  // Years run from March here, which puts the leap day last; January and February count with the
  // year before.
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  // The first term counts the days before the month: 0 for March, (153 * 1 + 2) / 5 = 31 for
  // April.
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // The offset makes 1 January 1970 day 0: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<double> HTTPCookieDate::parse(std::string_view text) {
  Fields fields;
  for (std::string_view token : tokens(text)) take(fields, token);
  if (!fields.time || !fields.day || !fields.month || !fields.year) return std::nullopt;
  int year = *fields.year;
  // So 70 becomes 1970 and 69 becomes 2069; a three-digit year stays as it is and fails the 1601
  // limit below.
  if (year >= 70 && year <= 99) year += 1900;
  if (year >= 0 && year <= 69) year += 2000;
  const auto [hour, minute, second] = *fields.time;
  if (year < 1601 || *fields.day < 1 || *fields.day > daysInMonth(year, *fields.month) ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  const long long days = daysFromCivil(year, *fields.month, *fields.day);
  return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
}
