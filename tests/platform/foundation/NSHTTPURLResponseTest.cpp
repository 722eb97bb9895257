/*
 * Checks how a response normalises raw header pairs and reads the content type from them, and how
 * status codes map to text.
 */
#include "platform/foundation/NSHTTPURLResponse.h"

#include <gtest/gtest.h>

namespace {

TEST(NSHTTPURLResponseTest, JoinsRepeatedFieldsAndReadsContentType) {
  const auto response =
      NSHTTPURLResponse::responseWithURL("http://h.example/", 200,
                                         {{"Content-Type", "text/HTML; Charset=\"GBK\""},
                                          {"X-A", "1"},
                                          {"x-a", "2"},
                                          {"X-Latin", "caf\xE9"}},
                                         -7);
  // Names match without regard to case: the first spelling is kept and the values join with a
  // comma. The byte E9 is read as Latin-1 and comes out as UTF-8 C3 A9.
  EXPECT_EQ(response->allHeaderFields(),
            (nlohmann::ordered_json{{"Content-Type", "text/HTML; Charset=\"GBK\""},
                                    {"X-A", "1, 2"},
                                    {"X-Latin", "caf\xC3\xA9"}}));
  EXPECT_EQ(response->valueForHTTPHeaderField("x-A"), "1, 2");
  EXPECT_EQ(response->MIMEType(), "text/html");
  EXPECT_EQ(response->textEncodingName(), "GBK");
  // The negative length -7 passed in is answered as -1.
  EXPECT_EQ(response->expectedContentLength(), -1);
  EXPECT_EQ(NSHTTPURLResponse::responseWithURL("u", 200, {}, 0)->textEncodingName(), "");
}

TEST(NSHTTPURLResponseTest, NamesStatusCodes) {
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(404), "not found");
  // A code without its own text falls back to its hundred, so 299 is a success; 42 belongs to no
  // class.
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(299), "success");
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(599), "server error");
  EXPECT_EQ(NSHTTPURLResponse::localizedStringForStatusCode(42), "unknown");
}

}  // namespace
