/*
 * Checks how the package's Info.plist is read and searched. The application's dictionary is read
 * once and then kept, while the static read looks at the disk on each call and turns anything
 * unusable into an empty object. The URL scheme lookup works on plain JSON, so it is tested
 * without files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/MVRInfoDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/harness/TestApp.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

void writeText(const fs::path& path, const std::string& text) {
  // Opening truncates the file and the temporary stream closes with the statement, so each text
  // fully replaces the one before.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(InfoDictionary, ReadsThePackagesPlistInEitherFormatOnce) {
  for (auto format : {PropertyList::Format::xml, PropertyList::Format::binary}) {
    // Each format needs a new application, because the dictionary is kept once it has been read.
    TestApp app;
    const std::string package = app.context()->appInfo()->wwwPath();
    const Json info = {{"CFBundleIdentifier", "org.example.demo"},
                       {"UIBackgroundModes", {"location"}}};
    ASSERT_TRUE(PropertyList::writeFile(package + "/Info.plist", info, format));
    EXPECT_EQ(MVRInfoDictionary::main(), info);
    // With the file gone, the next answer can come only from the kept copy.
    fs::remove(package + "/Info.plist");
    EXPECT_EQ(app.context()->infoDictionary(), info);  // read once for the application's life
  }
}

TEST(InfoDictionary, AnythingButABoundedDictionaryReadsAsEmpty) {
  TestApp app;
  const fs::path package = app.context()->appInfo()->wwwPath();
  std::string nested = "<plist>";
  // Well-formed but nested 5000 deep, to show that depth is bounded and doesn't exhaust the stack.
  for (int i = 0; i < 5000; ++i) nested += "<array>";
  for (int i = 0; i < 5000; ++i) nested += "</array>";
  nested += "</plist>";
  // The string alone is as long as the limit, so the tags around it push the file over.
  const std::string big =
      "<plist><string>" + std::string(MVRInfoDictionary::kMaxBytes, 'x') + "</string></plist>";
  for (const std::string& text :
       {std::string("not a plist"), std::string("<plist><array/></plist>"), nested, big}) {
    writeText(package / "Info.plist", text);
    EXPECT_EQ(MVRInfoDictionary::read(package.string()), Json::object()) << text.substr(0, 40);
  }
  fs::remove(package / "Info.plist");
  // A directory under the file's name must read as empty too, just like a missing package.
  fs::create_directory(package / "Info.plist");
  EXPECT_EQ(MVRInfoDictionary::read(package.string()), Json::object());
  EXPECT_EQ(MVRInfoDictionary::read("/nonexistent"), Json::object());
}

TEST(InfoDictionary, FindsTheFirstSchemeOfAURLTypeByNameIgnoringCase) {
  // The list mixes in a number and a name that isn't a string, which have to be skipped. Two names
  // match "alixpay" when case is ignored, and the earlier one wins with its first scheme, "first".
  // The "weixin" entry has a string where a list of schemes is expected, so it gives nothing.
  const Json info = {
      {"CFBundleURLTypes",
       {7,
        {{"CFBundleURLName", 3}},
        {{"CFBundleURLName", "AlixPay"}, {"CFBundleURLSchemes", {"first", "second"}}},
        {{"CFBundleURLName", "alixpay"}, {"CFBundleURLSchemes", {"later"}}},
        {{"CFBundleURLName", "weixin"}, {"CFBundleURLSchemes", "wx"}}}}};
  EXPECT_EQ(MVRInfoDictionary::firstURLSchemeNamed(info, "alixpay"), "first");
  EXPECT_EQ(MVRInfoDictionary::firstURLSchemeNamed(info, "weixin"), "");
  EXPECT_EQ(MVRInfoDictionary::firstURLSchemeNamed(info, "none"), "");
  EXPECT_EQ(MVRInfoDictionary::firstURLSchemeNamed({{"CFBundleURLTypes", "x"}}, "alixpay"), "");
}

}  // namespace
