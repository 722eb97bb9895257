/*
 * Checks the two forms a feature entry may take, a class name or an object with "class" and
 * optional "extends", at two levels. The application context reads a malformed entry leniently, as
 * an empty class name and no extensions, whereas loading a manifest from disk rejects it with an
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/MVRAppManifest.h"
#include "tests/harness/TestApp.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(FeatureTable, AnEntryIsAClassNameOrAClassWithExtends) {
  TestApp app({{"Cache", "NXCache"},
               {"Payment", {{"class", "NXPlatbyManager"}, {"extends", {{"alipay", "NXAlixPay"}}}}},
               {"Broken", {{"class", 5}, {"extends", "x"}}}});
  const auto& context = app.context();
  EXPECT_EQ(context->classNameForFeature("Cache"), "NXCache");
  EXPECT_EQ(context->classNameForFeature("Payment"), "NXPlatbyManager");
  EXPECT_EQ(context->classNameForFeature("Broken"), "");
  EXPECT_EQ(context->getPuginExtend("Payment"), (Json{{"alipay", "NXAlixPay"}}));
  // A plain class name, a malformed "extends" and an unknown feature all read as an empty object,
  // so callers needn't tell them apart.
  for (const char* feature : {"Cache", "Broken", "Missing"}) {
    EXPECT_EQ(context->getPuginExtend(feature), Json::object()) << feature;
  }
}

TEST(FeatureTable, TheManifestTakesBothFormsAndRefusesOthers) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("orvo-features-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  auto load = [&folder](const Json& features, std::string& error) {
    // The temporary stream closes at the end of this statement, so the manifest is complete on
    // disk before it is loaded.
    std::ofstream(folder / "manifest.json") << Json{{"id", "a"}, {"features", features}}.dump();
    return MVRAppManifest::load(folder.string(), error);
  };
  std::string error;
  const Json good = {{"A", "NXCache"},
                     {"B", {{"class", "NXPlatbyManager"}}},
                     {"C", {{"class", "NXPlatbyManager"}, {"extends", {{"k", "NXAlixPay"}}}}}};
  auto manifest = load(good, error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_EQ(manifest->features, good);
  // In turn: an entry that is a number, an object without "class", and an "extends" that isn't an
  // object.
  for (const Json& bad : {Json{{"A", 5}}, Json{{"A", {{"extends", Json::object()}}}},
                          Json{{"A", {{"class", "X"}, {"extends", "Y"}}}}}) {
    EXPECT_FALSE(load(bad, error)) << bad;
    EXPECT_NE(error.find("\"features\""), std::string::npos) << error;
  }
  fs::remove_all(folder);
}

}  // namespace
