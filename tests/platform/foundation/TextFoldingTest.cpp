/*
 * Checks text folding, wildcard matching and date descriptions. Folding maps text to a form
 * without case or accents, while like compares a whole value with a pattern in which "*" stands
 * for any run and "?" for one character. The date test folds its text before searching it.
 */
#include "platform/foundation/TextFolding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFoldingTest, FoldingDropsCaseAndDiacritics) {
  // "ß" grows to "ss", so folded text can have more letters than its source. A stray 0xFF byte
  // becomes U+FFFD instead of failing.
  const std::pair<std::string, std::string> cases[] = {
      {"José", "jose"},      {"JOSÉ", "jose"},   {"Ångström", "angstrom"},
      {"Straße", "strasse"}, {"ÇA VA", "ca va"}, {"plain ASCII", "plain ascii"},
      {"Ελλάδα", "ελλαδα"},  {"", ""},           {"\xff", "\xef\xbf\xbd"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(TextFolding::fold(text), folded) << text;
}

TEST(TextFoldingTest, LikeMatchesWholeValuesWithWildcards) {
  // "?" takes a whole character, hence "é" with its two bytes. For "*abd" the first "ab" leads
  // nowhere and the star has to take in more text.
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"johnny", "jo*", true},
      {"johnny", "johnny", true},
      {"johnny", "john", false},
      {"johnny", "ohn", false},
      {"johnny", "*ohn*", true},
      {"johnny", "j?hnny", true},
      {"jose", "jos?", true},
      {"josé", "jos?", true},
      {"jos", "jos?", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abcabd", "*abd", true},
      {"aaa", "a*a*a*a", false},
      {"mississippi", "m*iss*pi", true},
      {"x*y", "x*y", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextFolding::like(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
  }
}

// Each pattern position meets each text position at most once after the last star.
TEST(TextFoldingTest, AHostilePatternStaysLinear) {
  // With no "b" to find, a matcher that retried every star at every position would take far too
  // long.
  const std::string text(10000, 'a');
  EXPECT_FALSE(TextFolding::like(text, "*a*a*a*a*a*a*b"));
  EXPECT_TRUE(TextFolding::like(text + "b", "*a*a*a*a*a*a*b"));
}

TEST(TextFoldingTest, DatesAreWrittenInFull) {
  const std::string written = TextFolding::localizedDateDescription(0);
  EXPECT_NE(TextFolding::fold(written).find("1970"), std::string::npos) << written;
  EXPECT_TRUE(TextFolding::contains(TextFolding::fold(written), "1970"));
}
}  // namespace
