/*
 * Pins down how the host turns loosely typed JSON into typed values and text. The parameter
 * getters give back the caller's default when the type does not fit, while the page converters
 * accept some strings and numbers by rules of their own. The localization table is shared state,
 * so the test that sets it also empties it.
 */
#include <gtest/gtest.h>

#include "host/NXPluginParamHelper.h"
#include "host/WXConvert.h"
#include "host/ZVLocalizable.h"

namespace {
using Json = nlohmann::ordered_json;
using P = NXPluginParamHelper;

TEST(HostParams, WrongTypesReadAsTheDefault) {
  Json dict{{"s", "text"}, {"n", 2.9},     {"i", 7},
            {"b", true},   {"a", Json{1}}, {"o", Json{{"k", 1}}}};
  EXPECT_EQ(P::getStringValueInDict_forKey_defalut(dict, "s", "d"), "text");
  EXPECT_EQ(P::getStringValueInDict_forKey_defalut(dict, "n", "d"), "d");
  EXPECT_EQ(P::getStringValueInDict_forKey_defalut(Json{"not a dict"}, "s", "d"), "d");
  EXPECT_EQ(P::getFloatValueInDict_forKey_defalut(dict, "i", -1), 7.0);
  EXPECT_EQ(P::getFloatValueInDict_forKey_defalut(dict, "s", -1), -1);
  // A fraction is cut, not rounded, so 2.9 gives 2. 1e300 fits no integer type and gives the
  // default.
  EXPECT_EQ(P::getIntValue_defalut(dict["n"], -1), 2);
  EXPECT_EQ(P::getIntValue_defalut(Json(1e300), -1), -1);
  EXPECT_EQ(P::getBoolValueInDict_forKey_defalut(dict, "b", false), true);
  // The number 7 does not count as true; only a JSON boolean is read.
  EXPECT_EQ(P::getBoolValueInDict_forKey_defalut(dict, "i", false), false);
  EXPECT_EQ(P::getArrayValueInDict_forKey_defalut(dict, "o", Json::array()), Json::array());
  EXPECT_EQ(P::getJSONValueInDict_forKey(dict, "o"), (Json{{"k", 1}}));
  // The object under "o" is returned, but the array under "a" reads as null.
  EXPECT_TRUE(P::getJSONValueInDict_forKey(dict, "a").is_null());
  EXPECT_EQ(P::getEnumValue_inMap_defautValue(Json("high"), Json{{"low", 1}, {"high", 3}}, 0), 3);
  EXPECT_EQ(P::getEnumValue_inMap_defautValue(Json("other"), Json{{"low", 1}}, 9), 9);
}

TEST(HostParams, NativePageConverters) {
  EXPECT_TRUE(WXConvert::BOOL(Json("true")));
  EXPECT_FALSE(WXConvert::BOOL(Json("yes")));
  EXPECT_EQ(WXConvert::CGFloat(Json("12.5px")), 12.5);
  EXPECT_EQ(WXConvert::CGFloat(Json("12em")), 0);
  EXPECT_EQ(WXConvert::NSInteger(Json(3.7)), 3);
  // The second argument is the pixel scale: 750 * 0.52 = 390.
  EXPECT_DOUBLE_EQ(WXConvert::WXPixelType(Json("750px"), 0.52), 390);
  EXPECT_NE(WXConvert::UIColor(Json("#ff0000")), nullptr);
  EXPECT_EQ(WXConvert::UIColor(Json("red-ish")), nullptr);
  EXPECT_EQ(WXConvert::UIColor(Json(0xff0000)), nullptr);
}

TEST(HostLocalizable, EnglishKeysUnlessOverridden) {
  EXPECT_EQ(ZVLocalizable::userLocalizedStringForKey("Cancel"), "Cancel");
  ZVLocalizable::setTable(Json{{"Cancel", "Annuler"}});
  EXPECT_EQ(ZVLocalizable::userLocalizedStringForKey("Cancel"), "Annuler");
  // The table outlives the test, so without this a later lookup of "Cancel" would still give
  // "Annuler".
  ZVLocalizable::setTable(Json::object());
}
}  // namespace
