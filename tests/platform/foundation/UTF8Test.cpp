/*
 * Checks the two ways of handling UTF-8 bytes: scan measures the good prefix and says why it
 * stopped, and appendRepairing copies text with the faults replaced. Both are driven by tables
 * that cover the same kinds of fault, such as overlong forms, surrogates and cut sequences.
 */
#include "platform/foundation/UTF8.h"

#include <gtest/gtest.h>

namespace {

TEST(UTF8Test, ScansWholeCharactersAndStopsAtTheFirstFault) {
  using End = UTF8::End;
  struct Case {
    std::string bytes;
    std::size_t valid;
    End end;
  };
  // The number is a count of bytes in whole characters before the stop, not of characters: the
  // third case has 1 + 2 + 3 + 1 + 3 + 1 + 4 = 15. A partial tail could still be completed by more
  // bytes. F0 8F could not, as F0 must be followed by 90 to BF.
  const std::vector<Case> cases = {
      {"", 0, End::complete},
      {"plain ascii text longer than eight", 34, End::complete},
      {"h\xC3\xA9llo \xE4\xB8\xAD \xF0\x9F\x98\x80", 15, End::complete},
      {"ab\xE4\xB8", 2, End::partialTail},
      {"ab\xF0\x9F\x98", 2, End::partialTail},
      {"ab\xC3", 2, End::partialTail},
      {"ab\xC0\xAF", 2, End::invalid},          // overlong '/'
      {"ab\xE0\x80\xAF", 2, End::invalid},      // overlong
      {"ab\xED\xA0\x80", 2, End::invalid},      // surrogate
      {"ab\xF4\x90\x80\x80", 2, End::invalid},  // above U+10FFFF
      {"ab\x80", 2, End::invalid},              // lone continuation
      {"ab\xE4\x41\xAD", 2, End::invalid},      // broken sequence
      {"ab\xE4\xB8\xAD\xFF", 5, End::invalid},  // invalid byte
      {"ab\xF0\x8F", 2, End::invalid},          // tail already wrong
      // Long ASCII runs are skipped in blocks: a fault in, at or just past a block's edge.
      {std::string(31, 'a') + "\xC3\xA9" + std::string(40, 'b'), 73, End::complete},
      {std::string(31, 'a') + "\xFF" + std::string(40, 'b'), 31, End::invalid},
      {std::string(64, 'a') + "\x80", 64, End::invalid},
      {std::string(70, 'a') + "\xE4\xB8", 70, End::partialTail},
  };
  for (const Case& c : cases) {
    const UTF8::Scan scan = UTF8::scan(c.bytes);
    EXPECT_EQ(scan.valid, c.valid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(scan.end, c.end) << testing::PrintToString(c.bytes);
  }
}

// Each maximal ill-formed subpart becomes one U+FFFD; whole characters around it stay.
TEST(UTF8Test, RepairsEachIllFormedSubpartWithOneReplacement) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A cut sequence such as E2 82 is one subpart and gives one replacement. ED A0 80 gives three,
  // because A0 may not follow ED and so no two of its bytes belong together. After F0 9F the E2
  // starts a new character, which must survive.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"euro \xE2\x82\xAC, face \xF0\x9F\x98\x80", "euro \xE2\x82\xAC, face \xF0\x9F\x98\x80"},
      {"\xFF\xFFlink\xFF", fffd + fffd + "link" + fffd},
      {"cut \xE2\x82", "cut " + fffd},
      {"cut \xE2\x82 mid", "cut " + fffd + " mid"},
      {"broken \xF0\x9F\xE2\x82\xAC", "broken " + fffd + "\xE2\x82\xAC"},
      {"overlong \xC0\xAF", "overlong " + fffd + fffd},
      {"surrogate \xED\xA0\x80", "surrogate " + fffd + fffd + fffd},
      {"too high \xF4\x90\x80\x80", "too high " + fffd + fffd + fffd + fffd},
      {"stray \x80\xBF", "stray " + fffd + fffd},
  };
  for (const auto& [bytes, repaired] : cases) {
    // The prefix shows that the result is appended and that existing text is left alone.
    std::string text = "kept:";
    UTF8::appendRepairing(text, bytes);
    EXPECT_EQ(text, "kept:" + repaired) << testing::PrintToString(bytes);
  }
}

}  // namespace
