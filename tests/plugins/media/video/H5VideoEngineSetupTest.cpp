/*
 * Checks how a play setting becomes the engine's content URL and its options, without starting an
 * engine. Each test builds a setting from page JSON, passes it to H5VideoEngineSetup::forSetting
 * and looks options up by key and category. The kind of source picks the defaults, the shared
 * cookie storage supplies the cookies, and the page's headers and advanced entries are filtered on
 * the way in.
 */
#include <gtest/gtest.h>

#include "host/KJUserAgentUtil.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "plugins/media/video/H5VideoEngineSetup.h"
#include "plugins/media/video/WXH5VideoPlaySetting.h"

namespace {

using Json = nlohmann::ordered_json;
using Category = MoviePlayerOptions::Category;

class H5VideoEngineSetupTest : public testing::Test {
 protected:
  // The cookie storage is shared by the whole process, so cookies left here would show up in other
  // tests' options.
  void TearDown() override { NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies(); }

  static std::string option(const H5VideoEngineSetup& setup, const char* key, Category category) {
    return setup.options.value(key, category).value_or("<none>");
  }
};

TEST_F(H5VideoEngineSetupTest, OptionsFollowTheSource) {
  NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromHeaders({"sid=42; Path=/"},
                                                                        "http://media.test/");
  struct Case {
    std::string url;
    bool stream;
    std::string transport;
    std::string vol;
    std::string cookies;
    std::string accurate;
  };
  const std::vector<Case> cases = {
      {"rtsp://cam.test/live", true, "tcp", "512", "<none>", "<none>"},
      {"rtmp://cam.test/live", true, "<none>", "512", "<none>", "<none>"},
      {"RTSP://cam.test/live", false, "<none>", "256", "<none>", "1"},
      {"http://media.test/a.mp4", false, "<none>", "256", "sid=42; path=/; domain=media.test\n",
       "1"},
      {"http://other.test/a.mp4", false, "<none>", "256", "<none>", "1"},
      {"/var/app/a.mp4", false, "<none>", "256", "<none>", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const Ref<H5VideoPlaySetting> setting =
        H5VideoPlaySetting::settingWithOptions({{"src", c.url}});
    const H5VideoEngineSetup setup = H5VideoEngineSetup::forSetting(*setting);
    EXPECT_EQ(setup.isStreamVideo, c.stream);
    EXPECT_EQ(option(setup, "rtsp_transport", Category::format), c.transport);
    // Reconnecting is for streams; clearing the DNS cache and sending the default user agent are
    // for the other sources.
    EXPECT_EQ(option(setup, "reconnect", Category::format), c.stream ? "2" : "<none>");
    EXPECT_EQ(option(setup, "vol", Category::player), c.vol);
    EXPECT_EQ(option(setup, "cookies", Category::format), c.cookies);
    EXPECT_EQ(option(setup, "enable-accurate-seek", Category::player), c.accurate);
    EXPECT_EQ(option(setup, "dns_cache_clear", Category::format), c.stream ? "<none>" : "1");
    EXPECT_EQ(option(setup, "user_agent", Category::format),
              c.stream ? "<none>" : KJUserAgentUtil::currentUserAgent());
  }
}

TEST_F(H5VideoEngineSetupTest, ContentURLDependsOnTheVariant) {
  const Ref<H5VideoPlaySetting> page =
      H5VideoPlaySetting::settingWithOptions({{"src", "/a b.mp4"}});
  // A web page's path gets the file scheme and keeps its space as it is; the native-page setting
  // below escapes the space as %20.
  EXPECT_EQ(H5VideoEngineSetup::forSetting(*page).contentURL, "file:///a b.mp4");
  const Ref<H5VideoPlaySetting> native =
      WXH5VideoPlaySetting::settingWithOptions({{"src", "http://h/a b.mp4"}});
  EXPECT_EQ(H5VideoEngineSetup::forSetting(*native).contentURL, "http://h/a%20b.mp4");
  const Ref<H5VideoPlaySetting> none = H5VideoPlaySetting::settingWithOptions({{"loop", true}});
  EXPECT_EQ(H5VideoEngineSetup::forSetting(*none).contentURL, "");
  EXPECT_EQ(none->url, "");
}

TEST_F(H5VideoEngineSetupTest, HeadersAndUserAgent) {
  const Ref<H5VideoPlaySetting> setting =
      H5VideoPlaySetting::settingWithOptions({{"src", "http://media.test/a.mp4"},
                                              {"header",
                                               {{"X-One", "1"},
                                                {"uSER_aGENT", "PageAgent/2"},
                                                {"X-Split", "a\r\nInjected: yes"},
                                                {"Bad Name", "x"},
                                                {"X-Number", 3},
                                                {"X-Two", "two"}}}});
  const H5VideoEngineSetup setup = H5VideoEngineSetup::forSetting(*setting);
  // The entries that pass keep the page's order, each one ended by CR LF.
  EXPECT_EQ(option(setup, "headers", Category::format), "X-One:1\r\nX-Two:two\r\n");
  EXPECT_EQ(option(setup, "user-agent", Category::format), "PageAgent/2");
  EXPECT_EQ(option(setup, "user_agent", Category::format), "PageAgent/2");
}

TEST_F(H5VideoEngineSetupTest, AdvancedEntriesFollowTheRules) {
  const Ref<H5VideoPlaySetting> setting = H5VideoPlaySetting::settingWithOptions(
      {{"src", "http://media.test/a.mp4"},
       {"advanced",
        {{{"type", "player"}, {"key", "framedrop"}, {"value", 5}},
         {{"type", "Format"}, {"key", "probesize"}, {"value", "1"}},
         {{"type", "format"}, {"key", ""}, {"value", "1"}},
         {{"type", "codec"}, {"key", "skip_loop_filter"}, {"value", 48.7}},
         {{"type", "sws"}, {"key", "sws_flags"}, {"value", "fast_bilinear"}},
         {{"type", "format"}, {"key", "tls_verify"}, {"value", 0}},
         {{"type", "format"}, {"key", "flag"}, {"value", true}},
         {{"type", "codec"}, {"key", "huge"}, {"value", 1e300}},
         "junk"}}});
  const H5VideoEngineSetup setup = H5VideoEngineSetup::forSetting(*setting);
  EXPECT_EQ(option(setup, "framedrop", Category::player), "5");
  EXPECT_EQ(option(setup, "probesize", Category::format), "<none>");
  EXPECT_EQ(option(setup, "skip_loop_filter", Category::codec), "48");
  EXPECT_EQ(option(setup, "sws_flags", Category::sws), "fast_bilinear");
  // Zero is a value like any other and must reach the engine; a page turns certificate checking
  // off this way.
  EXPECT_EQ(option(setup, "tls_verify", Category::format), "0");
  EXPECT_EQ(option(setup, "flag", Category::format), "<none>");
  EXPECT_EQ(option(setup, "huge", Category::codec), "<none>");
}

}  // namespace
