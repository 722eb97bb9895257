/*
 * Turns page JSON into markers, shapes and controls and checks the defaults, units and required
 * keys of the converters. marker() parses a new model, while update() mends an existing one and
 * hands it back, so the two differ in what an absent key means. Page lengths are multiplied by the
 * page's pixel scale, and expected values are worked out from scale() so that they hold for
 * whatever factor the page has. The geometry tests at the end cover rectangle offsets, padding,
 * coordinates, null-tolerant JSON access and image resizing; they need no page and use no fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/WXSDKInstance.h"
#include "platform/graphics/UIGraphics.h"
#include "plugins/location/nativemap/WXConvertZVMap.h"
#include "plugins/location/nativemap/ZVExtend.h"
#include "tests/harness/TestApp.h"

namespace {

using Json = nlohmann::ordered_json;

class ZVMapModelsTest : public testing::Test {
 protected:
  void SetUp() override { page_ = WXSDKInstance::make(app_.frame("np")); }
  void TearDown() override { app_.closeFrame("np"); }
  double scale() const { return page_->pixelScaleFactor(); }
  Ref<ZVMapMarkerModel> marker(const Json& info) {
    return WXConvertZVMap::Marker_pixelScaleFactor(info, page_);
  }
  Ref<ZVMapMarkerModel> update(const Ref<ZVMapMarkerModel>& old, const Json& info) {
    return WXConvertZVMap::updateMarker_info_pixelScaleFactor(old, info, page_);
  }

  TestApp app_;
  Ref<WXSDKInstance> page_;
};

// The smallest marker that parses: without both coordinates the converter returns null.
const Json kAt{{"longitude", 116.4}, {"latitude", 39.9}};

// Works on a copy of base, so kAt stays as it is. update replaces a whole top-level key, so a
// nested object in more takes the place of the old one and is not merged.
Json with(Json base, const Json& more) {
  base.update(more);
  return base;
}

// Reads one numeric field of a parsed marker.
using Field = std::function<double(const ZVMapMarkerModel&)>;

// kWholePageLength is scaled first and then cut to a whole number: at a factor of 0.5, 41 gives
// 20.5 and then 20.
enum Unit { kNumber, kPageLength, kWholePageLength };

struct UnitCase {
  const char* part;  // "" for the marker itself, else "callout" or "label"
  const char* key;
  Field field;
  double byDefault;
  Unit unit;
};

TEST_F(ZVMapModelsTest, EveryNumericKeyHasItsDefaultAndItsUnit) {
  // The same key can have a different unit in another part. borderRadius and padding are plain
  // numbers in a callout but page lengths in a label, and width and height are page lengths on the
  // marker but plain numbers in a label.
  const std::vector<UnitCase> cases = {
      {"", "alpha", [](auto& m) { return m.alpha; }, 1, kNumber},
      {"", "zIndex", [](auto& m) { return double(m.zIndex); }, 0, kNumber},
      {"", "rotate", [](auto& m) { return double(m.rotate); }, 0, kNumber},
      {"", "width", [](auto& m) { return m.width; }, 0, kPageLength},
      {"", "height", [](auto& m) { return m.height; }, 0, kPageLength},
      {"callout", "fontSize", [](auto& m) { return m.callout->fontSize; }, 14, kNumber},
      {"callout", "borderRadius", [](auto& m) { return m.callout->borderRadius; }, 0, kNumber},
      {"callout", "borderWidth", [](auto& m) { return m.callout->borderWidth; }, 0, kPageLength},
      {"callout", "padding", [](auto& m) { return m.callout->padding; }, 0, kNumber},
      {"callout", "anchorX", [](auto& m) { return double(m.callout->anchorX); }, 0,
       kWholePageLength},
      {"callout", "anchorY", [](auto& m) { return double(m.callout->anchorY); }, 0,
       kWholePageLength},
      {"label", "fontSize", [](auto& m) { return m.labelModel->fontSize; }, 16, kNumber},
      {"label", "anchorX", [](auto& m) { return m.labelModel->anchorX; }, 0, kPageLength},
      {"label", "anchorY", [](auto& m) { return m.labelModel->anchorY; }, 0, kPageLength},
      {"label", "borderWidth", [](auto& m) { return m.labelModel->borderWidth; }, 0, kPageLength},
      {"label", "borderRadius", [](auto& m) { return m.labelModel->borderRadius; }, 0, kPageLength},
      {"label", "padding", [](auto& m) { return m.labelModel->padding; }, 0, kPageLength},
      {"label", "width", [](auto& m) { return m.labelModel->width; }, 0, kNumber},
      {"label", "height", [](auto& m) { return m.labelModel->height; }, 0, kNumber},
      {"label", "alpha", [](auto& m) { return m.labelModel->alpha; }, 1, kNumber},
  };
  // Empty objects make the converter build both sub-models with their defaults; the readers would
  // otherwise follow null pointers.
  auto bare = marker(with(kAt, {{"callout", Json::object()}, {"label", Json::object()}}));
  ASSERT_NE(bare, nullptr);
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(std::string(c.part) + "." + c.key);
    EXPECT_DOUBLE_EQ(c.field(*bare), c.byDefault) << "default";
    // 41 differs from each default in the table, so a key that is ignored is noticed.
    const Json value{{c.key, 41}};
    auto parsed = marker(*c.part == 0 ? with(kAt, value) : with(kAt, {{c.part, value}}));
    const double points = 41 * scale();
    const double expected = c.unit == kNumber       ? 41
                            : c.unit == kPageLength ? points
                                                    : double(long(points));
    EXPECT_DOUBLE_EQ(c.field(*parsed), expected) << "unit";
  }
}

TEST_F(ZVMapModelsTest, NewModelsTakeTheirDefaultTextsColoursAndAnchor) {
  auto m = marker(with(kAt, {{"callout", Json::object()}, {"label", Json::object()}}));
  EXPECT_DOUBLE_EQ(m->coordinate.latitude, 39.9);
  EXPECT_DOUBLE_EQ(m->coordinate.longitude, 116.4);
  EXPECT_EQ(m->title, std::nullopt);
  EXPECT_EQ(m->_id, 0);
  EXPECT_EQ(m->anchor.x, 0.5);
  EXPECT_EQ(m->anchor.y, 1);
  EXPECT_FALSE(m->joinCluster);
  EXPECT_EQ(m->callout->content, "");
  EXPECT_EQ(m->callout->display, "BYCLICK");
  EXPECT_EQ(m->callout->textAlign, 1);
  EXPECT_TRUE(m->callout->color->isEqual(UIColor::blackColor()));
  EXPECT_TRUE(m->callout->bgColor->isEqual(UIColor::whiteColor()));
  EXPECT_TRUE(m->callout->borderColor->isEqual(UIColor::whiteColor()));
  EXPECT_TRUE(m->labelModel->color->isEqual(UIColor::blackColor()));
  EXPECT_TRUE(m->labelModel->bgColor->isEqual(UIColor::clearColor()));
  EXPECT_EQ(m->labelModel->textAlign, 1);
  EXPECT_EQ(m->customCallout, nullptr);
}

TEST_F(ZVMapModelsTest, AnUpdateKeepsWhatItDoesNotNameAndMendsInPlace) {
  const Json full = with(kAt, {{"id", 7},
                               {"title", "shop"},
                               {"iconPath", "/icon.png"},
                               {"alpha", 0.5},
                               {"zIndex", 3.9},
                               {"rotate", 90},
                               {"width", 20},
                               {"anchor", {{"x", 0.2}, {"y", 0.3}}},
                               {"callout", {{"content", "c"}, {"textAlign", "left"}}},
                               {"label", {{"content", 12}, {"width", 50}}}});
  auto m = marker(full);
  EXPECT_EQ(m->_id, 7);
  // 3.9 is cut to 3, not rounded, and a numeric label content becomes text.
  EXPECT_EQ(m->zIndex, 3);
  EXPECT_EQ(m->labelModel->content, "12");
  EXPECT_EQ(m->callout->textAlign, 0);

  // An update with one coordinate is dropped as a whole: the same model comes back and even its
  // title is unchanged.
  EXPECT_EQ(update(m, {{"longitude", 116.4}, {"title", "moved"}}), m) << "no latitude";
  EXPECT_EQ(m->title, "shop");

  EXPECT_EQ(update(m, {{"longitude", 1}, {"latitude", 2}}), m);
  EXPECT_DOUBLE_EQ(m->coordinate.latitude, 2);
  EXPECT_EQ(m->_id, 0) << "an absent id takes the converter's value";
  EXPECT_EQ(m->title, "shop");
  EXPECT_EQ(m->iconPath, "/icon.png");
  EXPECT_DOUBLE_EQ(m->alpha, 0.5);
  EXPECT_EQ(m->rotate, 90);
  // The stored width is already in points and must not be scaled again by an update that does not
  // name it.
  EXPECT_DOUBLE_EQ(m->width, 20 * scale());
  EXPECT_FLOAT_EQ(m->anchor.x, 0.2);
  EXPECT_EQ(m->callout->content, "c");
  EXPECT_EQ(m->labelModel->content, "12");
  EXPECT_EQ(m->labelModel->width, 50);
  update(m, with(kAt, {{"label", {{"color", "#ff0000"}}}}));
  EXPECT_EQ(m->labelModel->content, "12");
  EXPECT_EQ(m->labelModel->width, 0) << "a label's width falls back on every label update";

  update(m, with(kAt, {{"anchor", 3}}));
  EXPECT_FLOAT_EQ(m->anchor.y, 0.3) << "an anchor that is no object keeps the old one";
  // An anchor object replaces both halves: the y it leaves out returns to the default 1, not to
  // the earlier 0.3.
  update(m, with(kAt, {{"anchor", {{"x", 0.7}}}}));
  EXPECT_FLOAT_EQ(m->anchor.x, 0.7);
  EXPECT_EQ(m->anchor.y, 1);
  // An unknown alignment reads as 1, replacing the 0 that left had set.
  update(m, with(kAt, {{"callout", {{"textAlign", "justify"}}}}));
  EXPECT_EQ(m->callout->textAlign, 1);
}

TEST_F(ZVMapModelsTest, ACustomCalloutWinsOverADrawnOne) {
  auto m = marker(with(kAt, {{"customCallout", {{"display", "ALWAYS"}, {"anchorY", 10.9}}},
                             {"callout", {{"content", "ignored"}}}}));
  ASSERT_NE(m->customCallout, nullptr);
  EXPECT_EQ(m->callout, nullptr);
  EXPECT_EQ(m->customCallout->display, "ALWAYS");
  // Scaled before it is cut: at a factor of 2, 10.9 gives 21.8 and then 21, where cutting first
  // would give 20.
  EXPECT_EQ(m->customCallout->anchorY, long(10.9 * scale()));
  EXPECT_EQ(m->customCallout->anchorX, 0);
  auto plain = marker(with(kAt, {{"customCallout", Json::object()}}));
  EXPECT_EQ(plain->customCallout->display, "BYCLICK");
}

TEST_F(ZVMapModelsTest, MarkersWithoutCoordinatesOrWithStrangeValuesDoNotCrash) {
  EXPECT_EQ(marker({{"latitude", 1}}), nullptr);
  EXPECT_EQ(marker(Json::array()), nullptr);
  EXPECT_EQ(marker(nullptr), nullptr);
  EXPECT_EQ(marker({{"latitude", nullptr}, {"longitude", 1}}), nullptr);
  auto odd = marker(with(kAt, {{"id", "x"},
                               {"title", Json::array()},
                               {"alpha", "abc"},
                               {"zIndex", 1e300},
                               {"callout", {{"color", 5}}},
                               {"label", 1}}));
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->_id, 0);
  // 1e300 does not fit a long long, and a plain C++ cast of it would be undefined behaviour, so
  // the converter has to clamp to the largest value.
  EXPECT_EQ(odd->zIndex, std::numeric_limits<long long>::max());
  EXPECT_EQ(odd->callout->color, nullptr) << "the host converter's answer for a non-colour";
  // A label that is no object yields no label model, and the rest of the marker is still parsed.
  EXPECT_EQ(odd->labelModel, nullptr);
}

TEST_F(ZVMapModelsTest, ShapesNeedTheirRequiredKeys) {
  const Json points = Json::array({{{"latitude", 1}, {"longitude", 2}}});
  EXPECT_EQ(WXConvertZVMap::Polyline_pixelScaleFactor(Json::object(), page_), nullptr);
  EXPECT_EQ(WXConvertZVMap::Polyline_pixelScaleFactor({{"points", 3}}, page_), nullptr);
  EXPECT_EQ(WXConvertZVMap::Polygon_pixelScaleFactor({{"points", "x"}}, page_), nullptr);
  EXPECT_EQ(WXConvertZVMap::Circle_pixelScaleFactor({{"latitude", 1}}, page_), nullptr);
  // A control needs position besides iconPath.
  EXPECT_EQ(WXConvertZVMap::Control_pixelScaleFactor({{"iconPath", "/a.png"}}, page_), nullptr);

  auto line = WXConvertZVMap::Polyline_pixelScaleFactor(
      {{"points", points}, {"colorList", {"#ff0000"}}, {"width", 4}, {"arrowLine", "true"}}, page_);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->points, points);
  // The page's colour strings are kept raw in _colorList; colorList is still empty after
  // conversion.
  EXPECT_EQ(line->_colorList, Json::array({"#ff0000"}));
  EXPECT_TRUE(line->colorList.empty());
  EXPECT_DOUBLE_EQ(line->width, 4 * scale());
  EXPECT_TRUE(line->arrowLine);
  EXPECT_FALSE(line->dottedLine);

  auto polygon = WXConvertZVMap::Polygon_pixelScaleFactor(
      {{"points", points}, {"zIndex", 2.7}, {"strokeWidth", 2}, {"level", "abovebuildings"}},
      page_);
  EXPECT_EQ(polygon->zIndex, 2);
  EXPECT_DOUBLE_EQ(polygon->strokeWidth, 2 * scale());
  EXPECT_EQ(polygon->level, "abovebuildings");
  EXPECT_TRUE(polygon->fillColor.is_null());

  auto circle = WXConvertZVMap::Circle_pixelScaleFactor(
      {{"latitude", 1}, {"longitude", 2}, {"radius", 300}, {"color", "#00ff00"}}, page_);
  EXPECT_DOUBLE_EQ(circle->radius, 300) << "metres, not page pixels";
  EXPECT_DOUBLE_EQ(circle->coord.longitude, 2);
  EXPECT_EQ(circle->color, "#00ff00");

  auto control = WXConvertZVMap::Control_pixelScaleFactor(
      {{"id", 4}, {"iconPath", "/a.png"}, {"position", {{"left", 10}, {"width", 40}}}}, page_);
  EXPECT_EQ(control->_id, 4);
  EXPECT_FALSE(control->clickable);
  EXPECT_EQ(control->buttonType(), UIButtonTypeCustom);
  EXPECT_DOUBLE_EQ(control->position->left, 10 * scale());
  EXPECT_DOUBLE_EQ(control->position->width, 40 * scale());
  EXPECT_EQ(control->position->top, 0);
  // The key has to be there, but its value need not be an object: 5 gives a position of zeros.
  auto flat =
      WXConvertZVMap::Control_pixelScaleFactor({{"iconPath", "/a.png"}, {"position", 5}}, page_);
  EXPECT_EQ(flat->position->width, 0);
}

TEST(ZVMapGeometryTest, OffsetMovesAnInnerRectInsideRightAndTopFirst) {
  struct Case {
    CGRect inner;
    double dx, dy;
  };
  const CGRect outer = CGRectMake(0, 0, 100, 100);
  // Each offset is what to add to the inner origin. With x 90 and width 20 the right edge is at
  // 110, ten past the outer 100, so dx is -10. At y -8 the answer is 8, even when the bottom also
  // sticks out, and 95 + 20 = 115 gives -15.
  const std::vector<Case> cases = {
      {CGRectMake(10, 10, 20, 20), 0, 0},    {CGRectMake(90, 10, 20, 20), -10, 0},
      {CGRectMake(-5, 10, 115, 20), -10, 0},  // out on both sides: the right wins
      {CGRectMake(-5, 10, 20, 20), 5, 0},    {CGRectMake(10, -8, 20, 20), 0, 8},
      {CGRectMake(10, -8, 20, 120), 0, 8},  // out at top and bottom: the top wins
      {CGRectMake(10, 95, 20, 20), 0, -15},
  };
  for (const Case& c : cases) {
    const CGPoint offset = WXConvertZVMap::offsetToContainRect_inRect(c.inner, outer);
    EXPECT_EQ(offset.x, c.dx) << c.inner.origin.x;
    EXPECT_EQ(offset.y, c.dy) << c.inner.origin.y;
  }
}

TEST(ZVMapGeometryTest, PaddingCoordinatesAndNilSafeAccess) {
  EXPECT_EQ(WXConvertZVMap::Padding(Json::array({4, 8})), (UIEdgeInsets{4, 8, 0, 0}));
  // Null becomes 0, the string 3 is read as a number and the fifth element is ignored.
  EXPECT_EQ(WXConvertZVMap::Padding(Json::array({1, nullptr, "3", 4, 5})),
            (UIEdgeInsets{1, 0, 3, 4}));
  EXPECT_EQ(WXConvertZVMap::Padding(Json("x")), (UIEdgeInsets{}));

  // Longitude comes first in this call, latitude first in the struct.
  const auto c = WXConvertZVMap::CLLocationCoordinate2DLongitude_latitude(116, 39);
  EXPECT_EQ(c.latitude, 39);
  EXPECT_TRUE(WXConvertZVMap::CLLocationCoordinateEqualToCoordinate(c, {39, 116}));
  // A difference of 1e-7 degrees already counts as unequal, so this is no test for nearby points.
  EXPECT_FALSE(WXConvertZVMap::CLLocationCoordinateEqualToCoordinate(c, {39, 116.0000001}));

  Json dict{{"a", 1}, {"n", nullptr}};
  EXPECT_EQ(*ZVExtend::zv_safeObjectForKey(dict, "a"), 1);
  // A stored JSON null is answered like an absent key, so callers have one case to test.
  EXPECT_EQ(ZVExtend::zv_safeObjectForKey(dict, "n"), nullptr);
  EXPECT_EQ(ZVExtend::zv_safeObjectForKey(Json::array({1}), "a"), nullptr);
  EXPECT_EQ(ZVExtend::zv_safeObjectForKey(Json::array({1}), 1), nullptr);
  const Json null;
  // A JSON null and a null pointer are both skipped, so neither creates the key.
  ZVExtend::zv_safeSetObject_forKey(dict, &null, "b");
  ZVExtend::zv_safeSetObject_forKey(dict, nullptr, "b");
  EXPECT_FALSE(dict.contains("b"));
  Json list = Json::array();
  ZVExtend::zv_safeAddObject(list, &null);
  ZVExtend::zv_safeAddObject(list, &dict["a"]);
  EXPECT_EQ(list, Json::array({1}));
  // On an array the removal by key has nothing to act on and must return quietly; on the object it
  // erases a.
  ZVExtend::zv_safeRemoveObjectForKey(list, "a");
  ZVExtend::zv_safeRemoveObjectForKey(dict, "a");
  EXPECT_FALSE(dict.contains("a"));
}

TEST(ZVMapGeometryTest, ResizeDrawsIntoTheNewSizeOrRefuses) {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 20), false, 1);
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  ASSERT_NE(image, nullptr);
  // The given size is taken as it is: 1 to 2 becomes 3 to 4, so the proportions are not kept.
  auto resized = WXConvertZVMap::resizeWithImage_scaleSize(image, CGSizeMake(30, 40));
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(resized->size().width, 30);
  EXPECT_EQ(resized->size().height, 40);
  EXPECT_EQ(WXConvertZVMap::resizeWithImage_scaleSize(nullptr, CGSizeMake(3, 4)), nullptr);
  // A side of zero or less is refused with null.
  EXPECT_EQ(WXConvertZVMap::resizeWithImage_scaleSize(image, CGSizeMake(0, 4)), nullptr);
  EXPECT_EQ(WXConvertZVMap::resizeWithImage_scaleSize(image, CGSizeMake(3, -1)), nullptr);
}

}  // namespace
