#include <gtest/gtest.h>

#include <iconv.h>

#include "host/MVRHTMLDocument.h"

namespace {

// What iconv's own decoder makes of the bytes, kept apart from the document's UTF-8 check.
std::optional<std::string> throughIconv(std::string_view bytes) {
  iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
  std::string out(bytes.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* next = out.data();
  std::size_t outLeft = out.size();
  const bool ok = iconv(converter, &in, &inLeft, &next, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  if (!ok) return std::nullopt;
  return std::string(bytes);
}

TEST(HTMLDocumentTest, UTF8IsCheckedAsStrictlyAsIconv) {
  const std::vector<std::pair<const char*, std::string>> cases{
      {"ascii with NUL and DEL", std::string("ab\0c\x7f", 5)},
      {"two, three, four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"highest code point", "\xf4\x8f\xbf\xbf"},
      {"byte order mark", "\xef\xbb\xbfx"},
      {"non-characters", "\xef\xbf\xbf\xef\xbf\xbe"},
      {"overlong two", "\xc0\x80"},
      {"overlong three", "\xe0\x80\x80"},
      {"overlong four", "\xf0\x80\x80\x80"},
      {"surrogate", "\xed\xa0\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80"},
      {"lead F5", "\xf5\x80\x80\x80"},
      {"lone continuation", "abcdefgh\x80"},
      {"cut short at the end", "abc\xe2\x82"},
      {"cut short inside a word",
       "ab\xe2\x82"
       "cdefghijk"},
      {"bad second continuation", "\xe2\x82\x41"},
  };
  for (const auto& [name, bytes] : cases) {
    const auto expected = throughIconv(bytes);
    const auto converted = MVRHTMLDocument::convert(bytes, "utf-8", "UTF-8");
    const auto document = MVRHTMLDocument::fromBytes(bytes, "text/plain", "UTF8");
    EXPECT_EQ(converted, expected) << name;
    ASSERT_EQ(document.has_value(), expected.has_value()) << name;
    if (document) {
      EXPECT_EQ(document->text(), bytes) << name;
    }
  }
}

TEST(HTMLDocumentTest, RawTextElementsCloseInAnyCase) {
  auto document = MVRHTMLDocument::fromBytes(
      "<TITLE>Big &amp; bold</TiTlE><Style>p{}</sTYLE><script>a</scripT x><p>Hi</P>", "", "");
  ASSERT_TRUE(document);
  EXPECT_EQ(document->title(), "Big & bold");
  EXPECT_EQ(document->styleSheets(), "p{}\n");
  EXPECT_EQ(document->text(), "Hi");
}

// Text split by tags keeps the spaces between its words; white space collapses to one space,
// never at the start or end of a line.
TEST(HTMLDocumentTest, TextKeepsOneSpaceBetweenWordsAcrossTags) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"<p>a <b>b</b> c</p>", "a b c"},
      {"<b>a</b> <i>b</i>", "a b"},
      {"<b>a</b><i>b</i>", "ab"},
      {"x \t\n &amp;  y", "x & y"},
      {"<p> lead</p><p>trail </p>", "lead\ntrail"},
      {"a <br> b", "a\nb"},
      {" &#x41; &bogus; &#0; z ", "A &bogus; \xef\xbf\xbd z"},
      {"a\n\n<p>b</p>\n", "a\nb"},
      {"<p a='>' b=\"<\">q</p><!-- c --> r", "q\nr"},
      {"<title>  T  &lt;x&gt; </title>u", "u"},
  };
  for (const auto& [html, text] : cases) {
    const auto document = MVRHTMLDocument::fromBytes(html, "text/html", "utf-8");
    ASSERT_TRUE(document) << html;
    EXPECT_EQ(document->text(), text) << html;
  }
  EXPECT_EQ(MVRHTMLDocument::fromBytes("<title>  T  &lt;x&gt; </title>", "", "")->title(), "T <x>");
}

// Runs of text are looked at many bytes at a time: white space, references and the end of a
// piece of text must be found at every offset of a run, up to the page's last byte.
TEST(HTMLDocumentTest, TextStopsAreFoundAtEveryOffsetOfARun) {
  const std::vector<std::pair<std::string, std::string>> stops{
      {"  ", " "}, {"\t", " "}, {" \n", " "}, {"&amp;", "&"}, {" ", " "}, {"\r\f", " "}};
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string word;
    for (std::size_t i = 0; i < length; ++i) word += static_cast<char>('a' + i % 26);
    for (const auto& [stop, shown] : stops) {
      const std::string html = "<p>" + word + stop + "z</p><p>" + word + " </p><b>" + word +
                               "</b><p>" + word + stop + "y";
      const std::string text =
          word + shown + "z\n" + word + "\n" + word + "\n" + word + shown + "y";
      const auto document = MVRHTMLDocument::fromBytes(html, "text/html", "utf-8");
      ASSERT_TRUE(document) << html;
      EXPECT_EQ(document->text(), text) << html;
    }
  }
}

// A page read while it arrives, cut anywhere (inside a tag, a comment, a reference, a raw-text
// element or its closing tag), gives the same document as the page read whole; a page whose
// meta declaration names another charset waits and is converted whole.
TEST(HTMLDocumentTest, APageReadWhileItArrivesMatchesThePageReadWhole) {
  const std::string body =
      "<p class=\"a>b\">one &amp; two</p><!-- a <p> comment --><TITLE>T &lt;1&gt;</tItle>"
      "<style>p { x: 1 }</style><script>if (a </b) {}</script><textarea> t  a </textarea>"
      "<br/>caf\xc3\xa9 &#x20AC;&nbsp;three<b>four</b> five  six\t</div>";
  std::string padding = "<p>";
  while (padding.size() < 1100) padding += "word ";
  for (const std::string& head :
       {std::string("<meta charset=\"utf-8\">"), std::string("<meta charset=\"iso-8859-1\">")}) {
    const std::string page = head + padding + "</p>" + body;
    const auto whole = MVRHTMLDocument::fromBytes(page, "text/html", "");
    ASSERT_TRUE(whole);
    for (std::size_t cut = 1000; cut < page.size(); ++cut) {
      MVRHTMLDocument partial;
      partial.readArrived(std::string_view(page).substr(0, cut), "text/html", "", page.size());
      partial.readArrived(std::string_view(page).substr(0, (cut + page.size()) / 2), "text/html",
                          "", page.size());
      const auto read = MVRHTMLDocument::fromBytes(page, "text/html", "", std::move(partial));
      ASSERT_TRUE(read) << cut;
      EXPECT_EQ(read->text(), whole->text()) << cut;
      EXPECT_EQ(read->title(), whole->title()) << cut;
      EXPECT_EQ(read->styleSheets(), whole->styleSheets()) << cut;
    }
  }
}

}  // namespace
