/*
 * Drives map markers, their icons, animation frames and text bubbles the way a page does, and
 * checks the native views that result. The fixture starts an application whose "Maps" plugin is
 * NXMap, creates a map and a marker and keeps both. The marker starts off the map, so a test calls
 * place() before it asks for the marker's view. Changes go in through update(), or straight to
 * updateObject where the return value matters, and scripts() reads back what was written to the
 * page. The image store is reached through static functions, so it is reset on both sides of each
 * test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/MVRAppInfo.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/Base64.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/location/pagemap/NXMapBubbleView.h"
#include "plugins/location/pagemap/NXMapImageStore.h"
#include "plugins/location/pagemap/NXMapMarker.h"
#include "plugins/location/pagemap/NXMapMarkerView.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapView.h"
#include "tests/harness/TestApp.h"
#include "tests/support/ImageFixtures.h"

namespace {
using Json = nlohmann::ordered_json;

class NXMapMarkerTest : public testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can dereference map_ and
  // marker_ without checking them again.
  void SetUp() override {
    NXMapImageStore::resetForTesting();
    app_ = std::make_unique<TestApp>(Json{{"Maps", "NXMap"}});
    app_->call("Maps.createObject", {"m1", "mapview", {{{"zoom", 16}}, 0, 0, 390, 600}});
    app_->call("Maps.createObject",
               {"p1", "marker", {{{"longitude", 116.403865}, {"latitude", 39.915136}}}});
    map_ = std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById("m1"));
    marker_ = std::dynamic_pointer_cast<NXMapMarker>(plugin()->__getNativeViewById("p1"));
    ASSERT_TRUE(map_ && marker_);
  }
  void TearDown() override { NXMapImageStore::resetForTesting(); }
  Ref<NXMapPlugin> plugin() {
    return std::dynamic_pointer_cast<NXMapPlugin>(
        MVRPluginDispatcher::pluginFor(app_->frame("main"), "Maps"));
  }
  // The run to idle lets work queued by the addition finish before a test looks at the view.
  void place() {
    plugin()->nativeObjectForUUID("m1")->performJSOperation("addOverlay", {"p1"});
    app_->runUntilIdle();
  }
  // Builds the page's form of a change: the object's id, then a pair of action name and arguments.
  void update(const std::string& action, Json args) {
    app_->call("Maps.updateObject", {"p1", {action, std::move(args)}});
  }
  // Asked of the map at each call and not stored, because a change that adds the marker again may
  // bring a different view object.
  Ref<NXMapMarkerView> view() {
    return std::dynamic_pointer_cast<NXMapMarkerView>(map_->mapView()->viewForAnnotation(marker_));
  }
  // A picture of `width` x `height` in the package; its page path.
  std::string picture(const std::string& name, int width, int height) {
    auto bytes = fixtures::halvesFile(width, height, ".png");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is handed out.
    std::ofstream(app_->context()->appInfo()->wwwPath() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return "_www/" + name;
  }
  std::vector<std::string> scripts() {
    std::vector<std::string> list;
    // Entries of other kinds have no "script" key and are passed over. Order is kept, so back() is
    // the latest script.
    for (const Json& entry : app_->transcript("main")) {
      if (entry.contains("script")) list.push_back(entry["script"]);
    }
    return list;
  }
  std::unique_ptr<TestApp> app_;
  Ref<NXMapView> map_;
  Ref<NXMapMarker> marker_;
};
}  // namespace

TEST_F(NXMapMarkerTest, IconsFramesAndLabelSizeTheView) {
  place();
  ASSERT_NE(view(), nullptr);
  // No icon, no label: the default pin with 2 points all round, bottom centre on the point.
  CGSize pin = view()->portraitView()->image()->size();
  EXPECT_EQ(view()->bounds().size.width, pin.width + 4);
  EXPECT_EQ(view()->bounds().size.height, pin.height + 4);
  EXPECT_EQ(view()->portraitView()->frame().origin.x, 2);
  CGPoint point = map_->mapView()->convertCoordinate_toPointToView(marker_->coordinate(), nullptr);
  EXPECT_NEAR(CGRectGetMaxY(view()->frame()), point.y, 1e-6);
  EXPECT_NEAR(CGRectGetMidX(view()->frame()), point.x, 1e-6);

  update("setIcon", {picture("icon.png", 20, 10)});
  // The same 2-point margins round a 20 x 10 icon: 20 + 4 wide, 10 + 4 high.
  EXPECT_EQ(view()->bounds().size.width, 24);
  EXPECT_EQ(view()->bounds().size.height, 14);
  // Frames: the first one larger in either direction gives the size.
  update("setIcons", {{picture("tall.png", 10, 30), picture("square.png", 20, 20)}, 0.2});
  EXPECT_EQ(marker_->animationImages().size(), 2u);
  EXPECT_DOUBLE_EQ(marker_->duration(), 0.2);
  // The frames are 10 x 30 and 20 x 20. The view takes exactly the second one's size, without the
  // 4 points that an icon gets.
  EXPECT_EQ(view()->bounds().size.width, 20);
  EXPECT_EQ(view()->bounds().size.height, 20);
  EXPECT_FALSE(view()->frameView()->isHidden());
  EXPECT_TRUE(view()->portraitView()->isHidden());
  // Paths that do not load, or lead out of the application's roots, leave no frames: the
  // icon shows again, and the duration falls back.
  update("setIcons", {{"_www/missing.png", "../../../../etc/hosts", "/etc/passwd", 7}, "x"});
  EXPECT_TRUE(marker_->animationImages().empty());
  // The text "x" stood where the duration goes. It is not a number, so 0.5 is expected and not the
  // 0.2 set before.
  EXPECT_DOUBLE_EQ(marker_->duration(), 0.5);
  // The icon set earlier was kept while the frames were showing, so the width is 20 + 4 again.
  EXPECT_EQ(view()->bounds().size.width, 24);
  EXPECT_FALSE(view()->portraitView()->isHidden());
  update("setIcon", {"/etc/passwd"});
  // A refused path clears the stored icon instead of leaving the earlier one, which brings back
  // the default pin and its size.
  EXPECT_EQ(marker_->icon(), "");
  EXPECT_EQ(view()->bounds().size.width, pin.width + 4);
}

TEST_F(NXMapMarkerTest, PicturesAreDecodedOncePerPath) {
  // The store is given the path on disk, not the "_www/" form that picture() returns, so that
  // return value is dropped below.
  const std::string path = app_->context()->appInfo()->wwwPath() + "/once.png";
  picture("once.png", 8, 8);
  auto first = NXMapImageStore::imageAtPath(path);
  ASSERT_NE(first, nullptr);
  // Comparing the references means the second call must return the very same image object, not an
  // equal one decoded again.
  EXPECT_EQ(NXMapImageStore::imageAtPath(path), first);
  EXPECT_EQ(NXMapImageStore::imageAtPath(path + ".none"), nullptr);
  // Data URLs and bare Base64 both decode; anything else is no picture.
  auto bytes = fixtures::halvesFile(4, 2, ".png");
  std::string base64 = Base64::encode({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  EXPECT_NE(NXMapImageStore::imageWithDataURL("data:image/png;base64," + base64), nullptr);
  EXPECT_NE(NXMapImageStore::imageWithDataURL(base64), nullptr);
  EXPECT_EQ(NXMapImageStore::imageWithDataURL("data:image/png;base64,!!!"), nullptr);
  // Valid Base64 whose bytes are no image: the text decodes, and it is the picture step that must
  // fail.
  EXPECT_EQ(NXMapImageStore::imageWithDataURL(Base64::encode("not a picture")), nullptr);
}

// The cases run in order on one marker, so each starts from the label, picture and selection the
// one before it left. Reordering them changes the expected results.
TEST_F(NXMapMarkerTest, SetBubbleMatrix) {
  place();
  auto bytes = fixtures::halvesFile(30, 20, ".png");
  const std::string dataURL =
      "data:image/png;base64," +
      Base64::encode({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  struct Case {
    const char* name;
    // In order: the label, an argument left null here, a picture as data URL or Base64, a picture
    // as page path, and whether to select. Leaving out the last counts as false, even if the
    // marker was selected before.
    Json args;
    // The expected return value of updateObject. Where it is false, the marker must still have the
    // same view object afterwards.
    bool readds;
    bool selected;
    bool hasPicture;
  } cases[] = {
      {"new label, selected", {"Cafe", nullptr, nullptr, nullptr, true}, true, true, false},
      {"picture from a data URL", {"Cafe", nullptr, dataURL, nullptr, true}, true, true, true},
      {"same texts, no picture: clears it",
       {"Cafe", nullptr, nullptr, nullptr},
       true,
       false,
       false},
      {"letter case is a change", {"CAFE", nullptr, "!!", nullptr, false}, true, false, false},
      {"failed picture, same texts: in place",
       {"CAFE", nullptr, nullptr, "_www/no.png", true},
       false,
       true,
       false},
      {"failed picture, in place again",
       {"CAFE", nullptr, "%%", nullptr, false},
       false,
       false,
       false},
  };
  // The fourth case returns true for its label alone, since "Cafe" became "CAFE" and "!!" gives no
  // picture. The fifth repeats "CAFE" with a path that does not load, so nothing but the selection
  // differs: it returns false, yet the selection must still switch on.
  for (const Case& c : cases) {
    Ref<MAAnnotationView> before = view();
    // Called on the marker itself, because update() does not give the return value back.
    bool readds = marker_->updateObject(Json::array({"setBubble", c.args}));
    app_->runUntilIdle();
    EXPECT_EQ(readds, c.readds) << c.name;
    EXPECT_EQ(marker_->selected(), c.selected) << c.name;
    EXPECT_EQ(view()->isSelected(), c.selected) << c.name;
    EXPECT_EQ(marker_->bubble()->contentImage() != nullptr, c.hasPicture) << c.name;
    if (!c.readds) {
      EXPECT_EQ(view(), before) << c.name;
    }
  }
  EXPECT_EQ(marker_->bubble()->label(), "CAFE");
  // Arguments of the wrong shape change nothing.
  EXPECT_FALSE(marker_->updateObject(Json::array({"setBubble", {{"label", "x"}}})));
  EXPECT_FALSE(marker_->updateObject(Json::array({"setBubble", "x"})));
  // The three bad shapes are an object in place of the argument list, a bare text in its place,
  // and a number as the action name.
  EXPECT_FALSE(marker_->updateObject(Json::array({7, {"x"}})));
  EXPECT_EQ(marker_->bubble()->label(), "CAFE");
}

TEST_F(NXMapMarkerTest, BubbleOpensAboveTheMarkerAndTapsReachTheMarkersPage) {
  // Taps are given in window coordinates, so the map has to hang in a window that is shown.
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 390, 600));
  window->addSubview(map_);
  window->makeKeyAndVisible();
  place();
  // Nothing in the bubble: selecting opens nothing.
  map_->mapView()->selectAnnotation_animated(marker_, false);
  EXPECT_TRUE(marker_->selected());
  EXPECT_EQ(view()->calloutView(), nullptr);
  // There is no bubble to close at this point, so this shows that the action takes back the
  // selection itself.
  update("hideBubble", Json());
  EXPECT_FALSE(marker_->selected());

  update("setBubbleLabel", {"one\ntwo\nthree"});
  map_->mapView()->selectAnnotation_animated(marker_, false);
  app_->runUntilIdle();
  auto bubble = std::dynamic_pointer_cast<NXMapBubbleView>(view()->calloutView());
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->textLabel()->numberOfLines(), 3);
  // 8 + text + 8 wide; 4 + text + 4 high, and the 10-point pointer below.
  CGSize text = bubble->textLabel()->frame().size;
  // A text frame of 40 x 36, for example, gives a bubble 56 wide and 54 high.
  EXPECT_EQ(bubble->bounds().size.width, text.width + 16);
  EXPECT_EQ(bubble->bounds().size.height, text.height + 18);
  // The bubble stands on the marker view's top edge, centred.
  EXPECT_NEAR(CGRectGetMaxY(bubble->frame()), 0, 1e-6);
  EXPECT_NEAR(CGRectGetMidX(bubble->frame()), view()->bounds().size.width / 2, 1e-6);

  auto tapAt = [&](const Ref<UIView>& target) {
    // A third of the way down, not half: in the bubble this keeps the tap inside the box and well
    // clear of the pointer at the bottom.
    CGPoint centre = target->convertPoint_toView(
        {target->bounds().size.width / 2, target->bounds().size.height / 3}, window);
    UIUserSimulator::perform({{"tap", {centre.x, centre.y}}});
    app_->runUntilIdle();
  };
  tapAt(bubble);
  tapAt(view()->portraitView());
  auto written = scripts();
  ASSERT_GE(written.size(), 2u);
  // The bubble was tapped first and the marker second, so their scripts are the last two in that
  // order.
  EXPECT_EQ(written[written.size() - 2],
            "qiro.maps.__bridge__.execCallback('p1', {type:'bubbleclick'});");
  EXPECT_NE(written.back().find("execCallback('p1', args)"), std::string::npos) << written.back();
  // A bubble tap neither closes the bubble nor counts as a tap on the map.
  EXPECT_TRUE(marker_->selected());
  // The quotes matter: a map tap writes 'click', while 'bubbleclick' and 'markerclick' do not
  // contain that text with its opening quote.
  for (const auto& script : written) EXPECT_EQ(script.find("'click'"), std::string::npos);
  // Hidden markers take no taps.
  update("hide", {"true"});
  EXPECT_FALSE(view()->isHidden());
  // The text argument decides for both actions: "hide" with "true" left the marker visible, and
  // "show" with "false" hides it.
  update("show", {"false"});
  EXPECT_TRUE(view()->isHidden());
  EXPECT_FALSE(view()->isEnabled());
}

TEST_F(NXMapMarkerTest, BubbleOutline) {
  auto bubble = objc_new<NXMapBubbleView>();
  bubble->initWithFrame(CGRectMake(0, 0, 60, 40));
  // At scale 1 a pixel position equals a point position, so the probes can be given in the view's
  // own coordinates.
  auto image = UIViewRenderer::imageOfView(bubble, 1);
  // True when the pixel has an alpha band above 100. A failed read or an image without alpha
  // counts as not filled.
  auto inside = [&](int x, int y) {
    double* values = nullptr;
    int count = 0;
    if (vips_getpoint(image->pixels().get(), &values, &count, x, y, nullptr) != 0) return false;
    bool opaque = count >= 4 && values[3] > 100;
    // vips_getpoint allocates the array, so it is freed here, after the alpha value has been read.
    g_free(values);
    return opaque;
  };
  // The box (rounded corners), and the pointer: 20 wide at its base, its tip 10 below at mid x.
  struct Probe {
    int x, y;
    bool filled;
  } probes[] = {{30, 15, true},  {0, 0, false},   {59, 0, false},  {0, 29, false}, {59, 29, false},
                {6, 6, true},    {53, 23, true},  {30, 36, true},  {24, 32, true}, {36, 32, true},
                {18, 33, false}, {42, 33, false}, {22, 38, false}, {5, 35, false}};
  // The box takes the upper 30 of the 40 points. The pointer runs from x 20 to 40 at y 30 and
  // loses one point a side per row: at y 32 it spans 22 to 38, so 24 and 36 are filled while 18
  // and 42 a row below are not. At y 38 it spans 28 to 32, which leaves 22 outside.
  for (const Probe& p : probes) EXPECT_EQ(inside(p.x, p.y), p.filled) << p.x << "," << p.y;
}
