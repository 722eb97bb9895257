/*
 * Checks how an annotation view presents its marker: icon or pin, anchor offset, rotation,
 * callout, label and cluster count. Markers are built from small models and shown by
 * setRealAnnotation followed by updateInfo, which is where an icon download starts. Downloads go
 * to a HeldIconLoader installed as the shared loader, so the test decides when each one ends and
 * whether it succeeds. Taps travel through a real window and reach a TapRecorder set as the view's
 * delegate.
 */
#include "plugins/location/nativemap/ZVAnnotationView.h"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/location/nativemap/ZVClusterAnnotation.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

// Holds every download until the test finishes it, and counts cancellations.
class HeldIconLoader : public ZVMarkerIconLoader {
 public:
  // Shared between the request list and the cancel closure, so the closure stays valid after the
  // list grows or is cleared.
  struct Request {
    std::string url;
    Completion completion;
    bool cancelled = false;
  };
  Cancel downloadImageWithURL_imageFrame_completed(const std::string& url, CGRect,
                                                   Completion completion) override {
    requests.push_back(std::make_shared<Request>(Request{url, std::move(completion)}));
    // Cancelling only sets the flag. The completion stays callable, which lets a test deliver an
    // icon after its download was cancelled.
    return [request = requests.back()] { request->cancelled = true; };
  }
  // Requests are numbered in the order they were made, from 0, and at() throws if the view never
  // made that request. A null image stands for a failed download and brings an error with it.
  void finish(std::size_t index, Ref<UIImage> image) {
    const Ref<NSError> error =
        image == nullptr ? NSError::errorWithDomain_code_userInfo("icon", 404, {}) : nullptr;
    requests.at(index)->completion(image, error, true);
  }
  std::vector<std::shared_ptr<Request>> requests;
};

// Keeps the markers themselves, so a test can check that the tap was reported for the very marker
// shown.
class TapRecorder : public NSObject, public ZVAnnotationViewDelegate {
  OBJC_CLASS(TapRecorder, NSObject);
  void annotationCalloutViewTapped(const Ref<ZVAMapMarker>& annotation) override {
    callouts.push_back(annotation);
  }
  void annotationLabelTapped(const Ref<ZVAMapMarker>& annotation) override {
    labels.push_back(annotation);
  }
  std::vector<Ref<ZVAMapMarker>> callouts;
  std::vector<Ref<ZVAMapMarker>> labels;
};

}  // namespace

// No selectors are registered, because the callbacks arrive as C++ overrides of the delegate
// interface.
OBJC_IMPLEMENT(TapRecorder) {}

namespace {

class ZVAnnotationViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    UIScreen::resetForTesting();
    ZVMarkerIconLoader::setShared(loader_);
  }
  void TearDown() override {
    // The shared loader outlives a single test, so it is removed here before the base fixture is
    // torn down.
    ZVMarkerIconLoader::setShared(nullptr);
    UIKitFixture::TearDown();
  }

  // Without an icon path the view shows the pin. The anchor {0.5, 1} puts the middle of the
  // image's bottom edge on the coordinate.
  static Ref<ZVAMapMarker> marker(long long id) {
    auto model = objc_new<ZVMapMarkerModel>();
    model->_id = id;
    model->alpha = 1;
    model->anchor = {0.5, 1};
    auto marker = objc_new<ZVAMapMarker>();
    marker->markerModel = model;
    return marker;
  }
  // The marker is already shown on return and its download requested, so the model has to be
  // filled in before this call.
  static Ref<ZVAnnotationView> view(const Ref<ZVAMapMarker>& marker) {
    auto view = objc_new<ZVAnnotationView>();
    view->initWithAnnotation_reuseIdentifier(marker, ZVAnnotationView::kMarkerReuseIdentifier);
    show(view, marker);
    return view;
  }
  // The marker is set first because updateInfo draws from it. Calling this again with the same
  // marker redraws it and starts another download.
  static void show(const Ref<ZVAnnotationView>& view, const Ref<ZVAMapMarker>& marker) {
    view->setRealAnnotation(marker);
    view->updateInfo();
  }
  static Ref<UIImage> picture(int width, int height) {
    return UIImage::imageWithPixels(fixtures::halves(width, height));
  }
  static Ref<ZVMapCalloutModel> callout(const std::string& display) {
    auto callout = objc_new<ZVMapCalloutModel>();
    callout->content = "callout";
    callout->fontSize = 14;
    callout->display = display;
    return callout;
  }

  std::shared_ptr<HeldIconLoader> loader_ = std::make_shared<HeldIconLoader>();
};

TEST_F(ZVAnnotationViewTest, IconIsScaledAndPlacedByItsAnchorElseThePinStands) {
  // A size of {0, 0} keeps the image's own size. The vertical offset is (0.5 - anchor.y) * height:
  // for the 60 by 80 picture with anchor y 1 that is -0.5 * 80 = -40, which lifts the view until
  // its bottom edge meets the coordinate. The unscaled pin, 38 high, gives -19 in the same way.
  struct Case {
    const char* name;
    bool loader;
    bool loads;
    CGSize size;
    CGPoint anchor;
    CGSize shown;
    CGPoint offset;
  };
  const Case cases[] = {
      {"loaded at its own size", true, true, {0, 0}, {0.5, 1}, {60, 80}, {0, -40}},
      {"loaded and scaled", true, true, {30, 40}, {0, 1}, {30, 40}, {-15, -20}},
      {"failed: scaled pin", true, false, {30, 40}, {0.5, 0.5}, {30, 40}, {0, 0}},
      {"no loader: pin", false, false, {0, 0}, {0.5, 1}, {26, 38}, {0, -19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZVMarkerIconLoader::setShared(c.loader ? loader_ : nullptr);
    // The loader is shared by all cases, so the list is emptied to make index 0 this case's
    // request.
    loader_->requests.clear();
    Ref<ZVAMapMarker> shown = marker(1);
    shown->markerModel->iconPath = "icons/car.png";
    shown->markerModel->width = c.size.width;
    shown->markerModel->height = c.size.height;
    shown->markerModel->anchor = c.anchor;
    Ref<ZVAnnotationView> annotationView = view(shown);
    // With no loader there is nothing to finish, and the pin must already be in place.
    if (c.loader) {
      ASSERT_EQ(loader_->requests.size(), 1u);
      EXPECT_EQ(loader_->requests[0]->url, "icons/car.png");
      loader_->finish(0, c.loads ? picture(60, 80) : nullptr);
    }
    ASSERT_NE(annotationView->image(), nullptr);
    EXPECT_EQ(annotationView->image()->size(), c.shown);
    EXPECT_EQ(annotationView->imageView()->image(), annotationView->image());
    EXPECT_EQ(annotationView->centerOffset(), c.offset);
  }
}

TEST_F(ZVAnnotationViewTest, ReuseStartsUnturnedWithoutTheLastMarkersLabelOrDownload) {
  Ref<ZVAMapMarker> first = marker(1);
  first->markerModel->iconPath = "icons/first.png";
  first->markerModel->rotate = 90;
  first->markerModel->ariaLabel = "first car";
  Ref<ZVAnnotationView> annotationView = view(first);
  loader_->finish(0, picture(20, 20));
  EXPECT_EQ(annotationView->imageView()->transform(),
            CGAffineTransformMakeRotation(std::numbers::pi / 2));
  EXPECT_EQ(annotationView->accessibilityLabel(), "first car");

  // Shown again (the marker changed in place): the turn is not added to the last one.
  show(annotationView, first);
  // Index 1, since showing the marker again made a new request even though its icon path is
  // unchanged.
  loader_->finish(1, picture(20, 20));
  EXPECT_EQ(annotationView->imageView()->transform(),
            CGAffineTransformMakeRotation(std::numbers::pi / 2));

  show(annotationView, first);  // a third download, still running at reuse
  annotationView->prepareForReuse();
  EXPECT_TRUE(loader_->requests[2]->cancelled);
  EXPECT_EQ(annotationView->imageView()->transform(), CGAffineTransformIdentity);
  EXPECT_EQ(annotationView->accessibilityLabel(), "");

  Ref<ZVAMapMarker> second = marker(2);
  show(annotationView, second);
  // The second marker has no icon path, so it makes no request, and index 2 below is still the
  // first marker's download.
  const Ref<UIImage> pin = annotationView->image();
  loader_->finish(2, picture(90, 90));  // the first marker's icon arrives late
  // The loader called back despite the cancellation, so it is the view that has to drop a result
  // belonging to an earlier marker.
  EXPECT_EQ(annotationView->image(), pin);
  EXPECT_EQ(annotationView->imageView()->transform(), CGAffineTransformIdentity);
}

TEST_F(ZVAnnotationViewTest, AlwaysCalloutStaysWhileAnOtherShowsOnlyWhileSelected) {
  Ref<ZVAMapMarker> always = marker(1);
  always->markerModel->callout = callout("ALWAYS");
  Ref<ZVAnnotationView> alwaysView = view(always);
  ASSERT_NE(alwaysView->calloutView(), nullptr);
  // Showing an ALWAYS marker selects the view by itself, with no call to setSelected_animated.
  EXPECT_TRUE(alwaysView->isSelected());
  EXPECT_FALSE(alwaysView->calloutView()->isHidden());
  alwaysView->setSelected_animated(false, true);  // another marker was selected
  EXPECT_TRUE(alwaysView->isSelected());
  EXPECT_FALSE(alwaysView->calloutView()->isHidden());

  Ref<ZVAMapMarker> byClick = marker(2);
  byClick->markerModel->callout = callout("BYCLICK");
  Ref<ZVAnnotationView> byClickView = view(byClick);
  EXPECT_FALSE(byClickView->isSelected());
  EXPECT_TRUE(byClickView->calloutView()->isHidden());
  byClickView->setSelected_animated(true, true);
  EXPECT_FALSE(byClickView->calloutView()->isHidden());
  // The callout's bottom edge lies on the view's top.
  EXPECT_DOUBLE_EQ(CGRectGetMaxY(byClickView->calloutView()->frame()), 0);
  byClickView->setSelected_animated(false, true);
  EXPECT_TRUE(byClickView->calloutView()->isHidden());

  // Without a callout model, selecting the view creates no callout view.
  Ref<ZVAnnotationView> bare = view(marker(3));
  bare->setSelected_animated(true, true);
  EXPECT_EQ(bare->calloutView(), nullptr);
  EXPECT_TRUE(bare->subviews().size() == 1);  // only the icon
}

TEST_F(ZVAnnotationViewTest, TapsOnLabelAndCalloutOutsideTheViewReachTheDelegate) {
  // The view needs a window on screen, as the taps are sent to screen coordinates and have to find
  // their target through it.
  auto window = objc_new<UIWindow>();
  window->setFrame(UIScreen::mainScreen()->bounds());
  window->setRootViewController(objc_new<UIViewController>());
  window->makeKeyAndVisible();
  Ref<ZVAMapMarker> shown = marker(7);
  auto label = objc_new<ZVMapLabelModel>();
  label->content = "label";
  label->fontSize = 14;
  label->anchorY = 4;
  shown->markerModel->labelModel = label;
  shown->markerModel->callout = callout("ALWAYS");
  Ref<ZVAnnotationView> annotationView = view(shown);
  auto recorder = objc_new<TapRecorder>();
  annotationView->setDelegate(recorder);
  window->rootViewController()->view()->addSubview(annotationView);
  annotationView->setCenter({150, 200});

  // Converts the middle of the part's own bounds to the screen, so the tap follows the part
  // wherever the view has placed it.
  const auto tapMiddle = [](const Ref<UIView>& part) {
    const CGRect b = part->bounds();
    return UITouchSimulator::tap(part->convertToScreen({CGRectGetMidX(b), CGRectGetMidY(b)}));
  };
  // Precondition of the test: the label starts below the view's bounds, where a hit test limited
  // to those bounds would miss it.
  ASSERT_GT(annotationView->label()->frame().origin.y, annotationView->bounds().size.height);
  tapMiddle(annotationView->label());
  ASSERT_EQ(recorder->labels.size(), 1u);
  EXPECT_EQ(recorder->labels[0], shown);
  tapMiddle(annotationView->calloutView());
  ASSERT_EQ(recorder->callouts.size(), 1u);
  EXPECT_EQ(recorder->callouts[0], shown);

  // A tap on the same spot now adds nothing, so the count stays at the 1 reached above.
  annotationView->hiddenLabel();
  tapMiddle(annotationView->label());
  EXPECT_EQ(recorder->labels.size(), 1u);
}

TEST_F(ZVAnnotationViewTest, ClusterOfSeveralIsItsCentredCountLabelWithoutPin) {
  ZVMarkerIconLoader::setShared(nullptr);
  auto cluster = objc_new<ZVClusterAnnotation>();
  // The members and the count are set separately here, and both describe the same two markers.
  cluster->markers() = {marker(1), marker(2)};
  cluster->setCount(2);
  auto clusterView = objc_new<ZVAnnotationView>();
  clusterView->initWithAnnotation_reuseIdentifier(cluster,
                                                  ZVAnnotationView::kClusterReuseIdentifier);
  show(clusterView, cluster);
  // A single marker without an icon falls back to the pin; a cluster of several must not, because
  // its label takes the pin's place.
  EXPECT_EQ(clusterView->image(), nullptr);
  const CGRect label = clusterView->label()->frame();
  EXPECT_EQ(label.size, (CGSize{40, 40}));
  EXPECT_DOUBLE_EQ(CGRectGetMidX(label), clusterView->bounds().size.width / 2);
  EXPECT_FALSE(clusterView->label()->isHidden());
}

}  // namespace
