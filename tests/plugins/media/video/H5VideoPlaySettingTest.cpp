/*
 * Checks how page options become the fields of a play setting, for web pages and for
 * native-rendered pages. Each case builds one setting through the class its page kind uses and
 * hands it to a small check of the fields that matter. The two classes differ in the key spellings
 * they read and in the values they start with.
 */
#include <gtest/gtest.h>

#include "plugins/media/video/H5VideoPlaySetting.h"
#include "plugins/media/video/WXH5VideoPlaySetting.h"

namespace {

using Json = nlohmann::ordered_json;

TEST(H5VideoPlaySettingTest, ReadsPageAndNativePageKeys) {
  struct Case {
    const char* name;
    Json options;
    bool nativePage;
    // Takes the base type, since both factories return their setting as a Ref<H5VideoPlaySetting>.
    std::function<void(const H5VideoPlaySetting&)> check;
  };
  // The object-fit codes are 2 for cover, 1 for fill and 0 for a name that is not known. A web
  // page may write object-fit or objectFit, the first winning; a native page is read by its
  // camel-case keys alone. Direction 90 gives 1, -90 gives 2 and 0 stays 0; a missing direction
  // gives 2 as soon as there are other options.
  const std::vector<Case> cases = {
      {"object-fit wins over objectFit",
       {{"object-fit", "cover"}, {"objectFit", "fill"}},
       false,
       [](const auto& s) { EXPECT_EQ(s.objectFit, 2); }},
      {"objectFit alone",
       {{"objectFit", "fill"}},
       false,
       [](const auto& s) { EXPECT_EQ(s.objectFit, 1); }},
      {"unknown fit",
       {{"object-fit", "stretch"}},
       false,
       [](const auto& s) { EXPECT_EQ(s.objectFit, 0); }},
      {"native pages ignore object-fit",
       {{"object-fit", "cover"}},
       true,
       [](const auto& s) { EXPECT_EQ(s.objectFit, 0); }},
      {"direction 90",
       {{"direction", 90}},
       false,
       [](const auto& s) { EXPECT_EQ(s.direction, 1); }},
      {"direction -90",
       {{"direction", -90}},
       false,
       [](const auto& s) { EXPECT_EQ(s.direction, 2); }},
      {"direction 0", {{"direction", 0}}, false, [](const auto& s) { EXPECT_EQ(s.direction, 0); }},
      {"direction empty",
       {{"direction", ""}},
       false,
       [](const auto& s) { EXPECT_EQ(s.direction, 2); }},
      {"direction missing",
       {{"src", "a.mp4"}},
       false,
       [](const auto& s) {
         EXPECT_EQ(s.direction, 2);
         EXPECT_EQ(s.title, "");
         EXPECT_EQ(s.url, "a.mp4");
         EXPECT_FALSE(s.poster.has_value());
       }},
      {"flags",
       {{"show-progress", false}, {"page-gesture", true}},
       false,
       [](const auto& s) {
         EXPECT_FALSE(s.isShowProgress);
         EXPECT_TRUE(s.isEnablePageGesture);
         EXPECT_FALSE(s.isShowDanmuBtn);  // others default on, this one off
         EXPECT_TRUE(s.isShowPlayBtn);
       }},
      {"camel keys on native pages",
       {{"showProgress", false}, {"initialTime", 12}, {"danmuBtn", true}},
       true,
       [](const auto& s) {
         EXPECT_FALSE(s.isShowProgress);
         // Numbers are read by the camel-case key too, and isShowLoading is on although the page
         // did not name it.
         EXPECT_EQ(s.initialTime, 12);
         EXPECT_TRUE(s.isShowDanmuBtn);
         EXPECT_TRUE(s.isShowLoading);
         EXPECT_FALSE(s.position.has_value());
       }},
      {"kebab keys mean nothing on native pages",
       {{"show-progress", false}},
       true,
       [](const auto& s) { EXPECT_TRUE(s.isShowProgress); }},
      {"wrong types keep defaults",
       {{"header", "x"}, {"advanced", 3}, {"danmu-list", {{"a", 1}}}},
       false,
       [](const auto& s) {
         EXPECT_TRUE(s.headers.is_null());
         EXPECT_TRUE(s.advanced.is_null());
         EXPECT_TRUE(s.danmuList.is_null());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<H5VideoPlaySetting> setting =
        c.nativePage ? WXH5VideoPlaySetting::settingWithOptions(c.options)
                     : H5VideoPlaySetting::settingWithOptions(c.options);
    c.check(*setting);
  }
}

TEST(H5VideoPlaySettingTest, EmptyOrWrongOptionsKeepTheInitValues) {
  // An empty object, an array, a string and null all count as no options, and nothing is read from
  // them.
  for (const Json& options : {Json::object(), Json::array({1}), Json("src"), Json()}) {
    const Ref<H5VideoPlaySetting> page = H5VideoPlaySetting::settingWithOptions(options);
    // Differs from a page that has options but no direction, which gets 2.
    EXPECT_EQ(page->direction, 0);
    EXPECT_FALSE(page->title.has_value());
    EXPECT_TRUE(page->isShowLoading);
    const Ref<H5VideoPlaySetting> native = WXH5VideoPlaySetting::settingWithOptions(options);
    EXPECT_FALSE(native->isShowLoading);
  }
  // One option is enough to make the native setting read its defaults, which turns the loading
  // flag from its initial false to true.
  EXPECT_TRUE(WXH5VideoPlaySetting::settingWithOptions({{"src", "a"}})->isShowLoading);
}

}  // namespace
