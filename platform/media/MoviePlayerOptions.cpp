/*
 * Stores options as text in four ordered lists, one per category, with entriesOf as the single
 * place that maps a category to its list. Setting a key overwrites its earlier entry, so keys stay
 * unique within a list and the linear lookups can stop at the first match. Integers are written as
 * text and parsed again by playerInt.
 */
#include "platform/media/MoviePlayerOptions.h"

#include <charconv>

#include "platform/media/FFmpegLibrary.h"

MoviePlayerOptions MoviePlayerOptions::optionsByDefault() {
  MoviePlayerOptions options;
  options.setOptionValue(LIBAVFORMAT_IDENT, "user-agent", Category::format);
  return options;
}

void MoviePlayerOptions::setOptionValue(const std::string& value, const std::string& key,
                                        Category category) {
  Entries& entries = entriesOf(category);
  for (auto& entry : entries) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  entries.emplace_back(key, value);
}

void MoviePlayerOptions::setOptionIntValue(long long value, const std::string& key,
                                           Category category) {
  setOptionValue(std::to_string(value), key, category);
}

const MoviePlayerOptions::Entries& MoviePlayerOptions::entries(Category category) const {
  // The cast lets both forms share one switch; entriesOf just picks a member and changes nothing.
  return const_cast<MoviePlayerOptions*>(this)->entriesOf(category);
}

std::optional<std::string> MoviePlayerOptions::value(const std::string& key,
                                                     Category category) const {
  for (const auto& entry : entries(category)) {
    if (entry.first == key) return entry.second;
  }
  return std::nullopt;
}

long long MoviePlayerOptions::playerInt(const std::string& key, long long fallback) const {
  const std::optional<std::string> text = value(key, Category::player);
  if (!text) return fallback;
  long long number = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // The whole text must be a number in range: "12" is read, while "12px", "+12" and an empty text
  // give the fallback.
  return error == std::errc() && end == text->data() + text->size() ? number : fallback;
}

MoviePlayerOptions::Entries& MoviePlayerOptions::entriesOf(Category category) {
  switch (category) {
    case Category::format:
      return format_;
    case Category::codec:
      return codec_;
    case Category::sws:
      return sws_;
    case Category::player:
      break;
  }
  return player_;
}
