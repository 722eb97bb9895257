#pragma once

#include <string>

#include "host/WXComponent.h"
#include "platform/maps/MAAnnotationView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "plugins/location/nativemap/ZVAMapMarker.h"
#include "plugins/location/nativemap/ZVAnnotationViewDelegate.h"
#include "plugins/location/nativemap/ZVMapCalloutView.h"
#include "plugins/location/nativemap/ZVMapLabel.h"
#include "plugins/location/nativemap/ZVMarkerIconLoader.h"

// The view of a page marker or a cluster: the marker's icon (from the registered icon loader,
// else the map SDK's pin) placed by its anchor and turned by its rotation, its label below, and
// its drawn or page-supplied callout above, always or while selected. Labels and callouts
// lie outside the view's bounds and still take taps, which go to the delegate (the map
// controller). Main thread only.
class ZVAnnotationView : public MAAnnotationView {
  OBJC_CLASS(ZVAnnotationView, MAAnnotationView);

  static constexpr const char* kMarkerReuseIdentifier = "ZVAMapMarkerReuseIndentifier";
  static constexpr const char* kClusterReuseIdentifier = "ZVClusterAnnotationReuseID";
  static constexpr const char* kUserLocationReuseIdentifier = "userLocationStyleReuseIndetifier";
  static constexpr const char* kDefaultIcon = "AMap.bundle/images/redPin";

  Ref<MAAnnotationView> initWithAnnotation_reuseIdentifier(
      const Ref<MAPointAnnotation>& annotation, const std::string& reuseIdentifier) override;

  Ref<ZVAMapMarker> realAnnotation() const { return realAnnotation_; }
  void setRealAnnotation(Ref<ZVAMapMarker> annotation) { realAnnotation_ = std::move(annotation); }
  // Not kept: the page's element tree owns the component.
  Ref<WXComponent> customCallout() const { return customCallout_.lock(); }
  void setCustomCallout(const Ref<WXComponent>& callout) { customCallout_ = callout; }
  // Not kept: an object adopting ZVAnnotationViewDelegate.
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // Made on first use.
  Ref<ZVMapLabel> label();
  // None while the marker has neither a title nor a callout model; made on first use.
  Ref<ZVMapCalloutView> calloutView();
  // The icon as shown (turned by the marker's rotation).
  const Ref<UIImageView>& imageView() const { return imageView_; }

  void updateInfo();
  void setMarkerUseDefaultIcon(bool useDefault);
  void showLabel();
  void hiddenLabel();
  void showCalloutView();
  void hiddedCalloutView();
  void showCustomCalloutView();
  void hiddenCustomCalloout();
  void calloutViewDidClicked();
  void labelClicked();

  void setSelected_animated(bool selected, bool animated) override;
  Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) override;
  // A view taken for another marker starts unturned, without the last marker's accessibility
  // and without its icon download.
  void prepareForReuse() override;
  void drawRect(CGRect rect) override;

 private:
  void setIcon(const Ref<UIImage>& image);
  void startIconDownload(const ZVMapMarkerModel& model);
  void cancelIconDownload();
  void applyCallouts(const ZVMapMarkerModel& model);
  bool isCluster() const;
  static Ref<UIImage> scaled(const Ref<UIImage>& image, const ZVMapMarkerModel& model);
  void labelTapped(Ref<NSObject> recognizer);
  void calloutTapped(Ref<NSObject> recognizer);

  Ref<ZVAMapMarker> realAnnotation_;
  Ref<ZVMapLabel> label_;
  Ref<ZVMapCalloutView> calloutView_;
  WeakRef<WXComponent> customCallout_;
  Ref<UITapGestureRecognizer> customCalloutTap_;
  WeakRef<NSObject> delegate_;
  ZVMarkerIconLoader::Cancel cancelIconDownload_;
  Ref<UIImageView> imageView_;
};
