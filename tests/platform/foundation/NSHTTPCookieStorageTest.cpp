/*
 * Exercises the cookie path from Set-Cookie text to cookie objects, into a store, out again by URL
 * match, and through a JSON file to a second store. The fixture gives each test a new store and
 * its own temporary folder. Time is a virtual clock, so expiry is driven by advancing it rather
 * than by waiting. Persistence is checked by opening the same path with another instance. Many
 * results are compared as name=value lists, which makes their order part of the check.
 */
#include "platform/foundation/NSHTTPCookieStorage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/HTTPCookieDate.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

constexpr double kStart = 1'700'000'000.0;  // the fixture's virtual wall time

class CookieStoreTest : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    // Process id and test name keep parallel runs and sibling tests apart; remove_all clears what
    // an earlier process with the same id may have left.
    folder_ = std::filesystem::temp_directory_path() /
              ("orvo-cookies-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    RunLoopFixture::TearDown();
  }

  // SetUp creates only folder_, so the Cookies directory has to be made by whatever writes the
  // file.
  std::string file() const { return (folder_ / "Cookies" / "cookies.json").string(); }
  void set(const std::string& url, const std::string& header) {
    store_->setCookiesFromHeaders({header}, url);
  }
  std::vector<std::string> names(const std::vector<Ref<NSHTTPCookie>>& cookies) const {
    std::vector<std::string> result;
    for (const auto& cookie : cookies) result.push_back(cookie->name() + "=" + cookie->value());
    return result;
  }

  std::filesystem::path folder_;
  Ref<NSHTTPCookieStorage> store_ = objc_new<NSHTTPCookieStorage>();
};

using Names = std::vector<std::string>;

TEST_F(CookieStoreTest, ParsesSetCookieHeaders) {
  // Refused rows give only the first three members; the rest are value-initialised and not read,
  // because the loop moves on when no cookie is made.
  struct Case {
    std::string url;
    std::string header;
    bool stored;
    std::string domain;
    std::string path;
    bool session;
    bool secure;
    bool httpOnly;
    std::string sameSite;
  };
  // Without a Path, or with one not starting in a slash, the path is the URL's up to its last
  // slash: /x/y gives /x, and /x gives /. A Domain attribute yields lower case with a leading dot,
  // but localhost stays bare. A bad Expires or SameSite is ignored without refusing the cookie.
  const std::vector<Case> cases = {
      {"http://a.example.com/x/y", "id=1", true, "a.example.com", "/x", true, false, false, ""},
      {"http://a.example.com/", " id = 1 ; Path=/p ; Secure; HttpOnly; SameSite=lax", true,
       "a.example.com", "/p", true, true, true, "Lax"},
      {"http://a.example.com/x", "id=1; Domain=.Example.COM", true, ".example.com", "/", true,
       false, false, ""},
      {"http://a.example.com/x", "id=1; Domain=a.example.com", true, ".a.example.com", "/", true,
       false, false, ""},
      {"http://a.example.com/x", "id=1; path=relative", true, "a.example.com", "/", true, false,
       false, ""},
      {"http://a.example.com/", "id=1; Max-Age=60", true, "a.example.com", "/", false, false, false,
       ""},
      {"http://a.example.com/", "id=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT", true,
       "a.example.com", "/", false, false, false, ""},
      {"http://a.example.com/", "id=1; Expires=not a date", true, "a.example.com", "/", true, false,
       false, ""},
      {"http://a.example.com/", "id=1; SameSite=bogus", true, "a.example.com", "/", true, false,
       false, ""},
      {"http://localhost/", "id=1; Domain=localhost", true, "localhost", "/", true, false, false,
       ""},
      {"http://a.example.com/", "id=", true, "a.example.com", "/", true, false, false, ""},
      // Refused: no pair, empty name, foreign or public domain, control bytes, oversize.
      {"http://a.example.com/", "novalue", false},
      {"http://a.example.com/", "=1", false},
      {"http://a.example.com/", "id=1; Domain=other.com", false},
      {"http://a.example.com/", "id=1; Domain=b.a.example.com", false},
      {"http://a.example.com/", "id=1; Domain=com", false},
      {"http://badexample.com/", "id=1; Domain=example.com", false},
      {"http://127.0.0.1/", "id=1; Domain=0.0.1", false},
      {"http://a.example.com/", std::string("id=1\r\nX-Evil: 1"), false},
      {"http://a.example.com/", std::string("id=a\0b", 6), false},
      {"http://a.example.com/", "id=" + std::string(5000, 'v'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const auto url = URLParts::parse(c.url);
    ASSERT_TRUE(url);
    const Ref<NSHTTPCookie> cookie = NSHTTPCookie::cookieWithSetCookie(c.header, *url);
    ASSERT_EQ(cookie != nullptr, c.stored);
    if (!cookie) continue;
    EXPECT_EQ(cookie->domain(), c.domain);
    EXPECT_EQ(cookie->path(), c.path);
    EXPECT_EQ(cookie->isSessionOnly(), c.session);
    EXPECT_EQ(cookie->isSecure(), c.secure);
    EXPECT_EQ(cookie->isHTTPOnly(), c.httpOnly);
    EXPECT_EQ(cookie->sameSitePolicy(), c.sameSite);
  }
}

TEST_F(CookieStoreTest, ReadsCookieDatesAndPrefersMaxAge) {
  // The first three spellings name the same instant, with the two-digit year 21 read as 2021. A
  // day the month lacks, hour 24, year 1600 and a missing time each give nullopt.
  const std::vector<std::pair<std::string, std::optional<double>>> dates = {
      {"Wed, 09 Jun 2021 10:18:14 GMT", 1623233894},
      {"Wednesday, 09-Jun-21 10:18:14 GMT", 1623233894},
      {"Wed Jun  9 10:18:14 2021", 1623233894},
      {"09 jun 1970 00:00:00", 13737600},
      {"Thu, 29 Feb 2024 00:00:00 GMT", 1709164800},
      {"Thu, 30 Feb 2024 00:00:00 GMT", std::nullopt},
      {"Wed, 09 Jun 2021 24:00:00 GMT", std::nullopt},
      {"Wed, 09 Jun 1600 10:18:14 GMT", std::nullopt},
      {"Wed, 09 Jun 2021", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : dates) {
    EXPECT_EQ(HTTPCookieDate::parse(text), expected) << text;
  }

  const auto url = URLParts::parse("http://a.example.com/");
  const auto cookie = NSHTTPCookie::cookieWithSetCookie(
      "id=1; Max-Age=30; Expires=Wed, 09 Jun 2100 10:18:14 GMT", *url);
  // Max-Age wins although Expires is later, and it counts from the virtual wall time.
  EXPECT_EQ(cookie->expiresDate(), kStart + 30);
}

TEST_F(CookieStoreTest, SplitsJoinedHeaderValuesButNotExpiresDates) {
  // The comma in "Wed, 09 Jun" stays inside the date, while those before b=2 and c=3 start a new
  // cookie.
  const auto cookies = NSHTTPCookie::cookiesWithSetCookieList(
      "a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT, b=2, c=3; Path=/", "http://h.example/");
  EXPECT_EQ(names(cookies), (Names{"a=1", "b=2", "c=3"}));
  EXPECT_TRUE(NSHTTPCookie::cookiesWithSetCookieList("a=1", "not a url").empty());
}

TEST_F(CookieStoreTest, AnswersTheCookiesThatMatchAURL) {
  set("http://example.com/", "host=1");
  set("http://example.com/", "dom=2; Domain=example.com");
  set("http://example.com/", "deep=3; Path=/a/b");
  set("https://example.com/", "sec=4; Secure");
  set("http://example.com/", "dir=5; Path=/a/");

  // host=1 has no Domain, so it goes to that exact host only; dom=2 also reaches subdomains, but
  // not notexample.com. Path /a/b matches itself and /a/b/c but not /a/bc, since a prefix has to
  // end at a slash; /a/ doesn't match /a. Scheme matters for the Secure cookie; port and query
  // don't.
  const std::vector<std::pair<std::string, Names>> cases = {
      {"http://example.com/", {"host=1", "dom=2"}},
      {"http://EXAMPLE.com:8080/x?q=1", {"host=1", "dom=2"}},
      {"http://sub.example.com/", {"dom=2"}},
      {"http://notexample.com/", {}},
      {"http://example.com/a/b", {"host=1", "dom=2", "deep=3", "dir=5"}},
      {"http://example.com/a/b/c", {"host=1", "dom=2", "deep=3", "dir=5"}},
      {"http://example.com/a/bc", {"host=1", "dom=2", "dir=5"}},
      {"http://example.com/a", {"host=1", "dom=2"}},
      {"https://example.com/", {"host=1", "dom=2", "sec=4"}},
      {"not a url", {}},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(names(store_->cookiesForURL(url)), expected) << url;
  }
  // Longer paths come first in the header, /a/b then /a/ then /, and equal paths keep their stored
  // order. cookiesForURL above answers in stored order throughout.
  EXPECT_EQ(store_->cookieHeaderForURL("http://example.com/a/b/c"), "deep=3; dir=5; host=1; dom=2");
  EXPECT_EQ(store_->cookieHeaderForURL("http://other.org/"), "");
}

TEST_F(CookieStoreTest, ReplacesInPlaceAndDeletesWithAPastExpiry) {
  set("http://h.example/", "a=1");
  set("http://h.example/", "b=2");
  set("http://h.example/", "a=3");
  set("http://h.example/", "a=9; Path=/other");
  // Name, domain and path together identify a cookie: a=3 takes over the slot of a=1, ahead of
  // b=2, while a=9 under /other is a separate entry.
  EXPECT_EQ(names(store_->cookies()), (Names{"a=3", "b=2", "a=9"}));

  set("http://h.example/", "b=gone; Max-Age=0");
  set("http://h.example/", "a=gone; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
  set("http://h.example/", "never=stored; Max-Age=-1");
  // An expiry that isn't in the future removes the cookie with the same identity, and stores
  // nothing when there is none. Deleting a under / leaves the one under /other.
  EXPECT_EQ(names(store_->cookies()), (Names{"a=9"}));
}

TEST_F(CookieStoreTest, ExpiresCookiesOnTheVirtualClock) {
  set("http://h.example/", "short=1; Max-Age=60");
  set("http://h.example/", "session=2");
  RunLoopClock::advance(59);
  EXPECT_EQ(names(store_->cookiesForURL("http://h.example/")), (Names{"short=1", "session=2"}));
  RunLoopClock::advance(1);
  // A cookie is gone at its expiry instant, not just after it: 59 + 1 reaches exactly 60.
  EXPECT_EQ(names(store_->cookiesForURL("http://h.example/")), (Names{"session=2"}));
}

TEST_F(CookieStoreTest, DeletesByCookieURLSessionAndAll) {
  set("http://a.example/", "a1=1; Max-Age=100");
  set("http://a.example/", "a2=2");
  set("http://b.example/", "b1=3; Max-Age=100");
  set("http://b.example/", "b2=4");

  store_->deleteCookie(store_->cookiesForURL("http://a.example/").front());
  EXPECT_EQ(names(store_->cookies()), (Names{"a2=2", "b1=3", "b2=4"}));
  store_->deleteSessionCookies();
  // a2 and b2 have no expiry, so only b1 outlives the session cleanup.
  EXPECT_EQ(names(store_->cookies()), (Names{"b1=3"}));
  set("http://a.example/", "a3=5");
  store_->deleteCookiesForURL("http://b.example/");
  EXPECT_EQ(names(store_->cookies()), (Names{"a3=5"}));
  store_->deleteAllCookies();
  EXPECT_TRUE(store_->cookies().empty());
  store_->deleteCookie(nullptr);
  store_->deleteCookiesForURL("::");
}

TEST_F(CookieStoreTest, PersistsAllButSessionCookiesAcrossLaunches) {
  store_->setPersistentStorePath(file());
  set("https://h.example/", "kept=1; Max-Age=3600; Path=/p; Secure; HttpOnly; SameSite=Strict");
  set("http://h.example/", "session=2");
  set("http://h.example/", "latin=caf\xE9; Max-Age=3600; Domain=h.example");
  set("http://h.example/", "short=3; Max-Age=10");
  RunLoopClock::advance(20);

  auto relaunched = objc_new<NSHTTPCookieStorage>();
  relaunched->setPersistentStorePath(file());
  const auto cookies = relaunched->cookies();
  // short=3 expired at 10 seconds, before the clock reached 20, and session=2 isn't persisted. The
  // lone byte E9 isn't valid UTF-8, yet it has to come back unchanged from the JSON file.
  ASSERT_EQ(names(cookies), (Names{"kept=1", "latin=caf\xE9"}));
  const NSHTTPCookie::Fields& kept = cookies[0]->fields();
  EXPECT_EQ(kept.domain, "h.example");
  EXPECT_TRUE(kept.hostOnly);
  EXPECT_EQ(kept.path, "/p");
  EXPECT_EQ(kept.expires, kStart + 3600);
  EXPECT_TRUE(kept.secure);
  EXPECT_TRUE(kept.httpOnly);
  EXPECT_EQ(kept.sameSite, "Strict");
  // The creation time is the original one, not kStart + 20, when the file was loaded.
  EXPECT_EQ(kept.created, kStart);
  EXPECT_EQ(cookies[1]->domain(), ".h.example");

  // Clearing must reach the file too, or the third store would load the old cookies again.
  relaunched->deleteAllCookies();
  auto third = objc_new<NSHTTPCookieStorage>();
  third->setPersistentStorePath(file());
  EXPECT_TRUE(third->cookies().empty());
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "Cookies")) {
    EXPECT_EQ(entry.path().filename(), "cookies.json");  // no temporary file left behind
  }
}

TEST_F(CookieStoreTest, SurvivesAnUnreadableFile) {
  // Broken syntax, a wrong top-level type and bad entries each load as an empty store, which must
  // still be able to overwrite the file afterwards.
  for (const std::string content : {"{not json", "[]", R"({"cookies": [1, {"name": ""}]})"}) {
    ASSERT_TRUE(AtomicFile::write(file(), content));
    auto store = objc_new<NSHTTPCookieStorage>();
    store->setPersistentStorePath(file());
    EXPECT_TRUE(store->cookies().empty());
    store->setCookiesFromHeaders({"fresh=1; Max-Age=60"}, "http://h.example/");
    auto reread = objc_new<NSHTTPCookieStorage>();
    reread->setPersistentStorePath(file());
    EXPECT_EQ(names(reread->cookies()), (Names{"fresh=1"}));
  }
}

TEST_F(CookieStoreTest, SharesOneStore) {
  EXPECT_EQ(NSHTTPCookieStorage::sharedHTTPCookieStorage(),
            NSHTTPCookieStorage::sharedHTTPCookieStorage());
}

}  // namespace
