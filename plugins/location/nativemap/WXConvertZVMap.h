#pragma once

#include <nlohmann/json.hpp>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/maps/MAGeometry.h"
#include "platform/uikit/UIKitTypes.h"
#include "plugins/location/nativemap/ZVCircleModel.h"
#include "plugins/location/nativemap/ZVMapControl.h"
#include "plugins/location/nativemap/ZVMapMarkerModel.h"
#include "plugins/location/nativemap/ZVPolygonModel.h"
#include "plugins/location/nativemap/ZVPolylineModel.h"

class WXSDKInstance;

// The map's converters on top of the host's WXConvert: one page attribute object into its
// model. Page lengths are converted with the instance's scale and viewport (a missing
// instance counts as one point per page pixel). Values of the wrong kind read as the host
// converters read them; nothing here throws or reports to the page.
class WXConvertZVMap {
 public:
  using Json = nlohmann::ordered_json;

  // A new marker, or null without "longitude" and "latitude".
  static Ref<ZVMapMarkerModel> Marker_pixelScaleFactor(const Json& info,
                                                       const Ref<WXSDKInstance>& instance);
  // `marker` updated in place from `info` (unchanged without coordinates) and returned.
  static Ref<ZVMapMarkerModel> updateMarker_info_pixelScaleFactor(
      const Ref<ZVMapMarkerModel>& marker, const Json& info, const Ref<WXSDKInstance>& instance);
  // Keys absent from `info` keep the old model's values, or take the defaults of a new one.
  static Ref<ZVMapMarkerModel> parseMarker_oldMarker_pixelScaleFactor(
      const Json& info, const Ref<ZVMapMarkerModel>& oldMarker, const Ref<WXSDKInstance>& instance);

  // Each null when the object lacks its required keys.
  static Ref<ZVPolylineModel> Polyline_pixelScaleFactor(const Json& info,
                                                        const Ref<WXSDKInstance>& instance);
  static Ref<ZVPolygonModel> Polygon_pixelScaleFactor(const Json& info,
                                                      const Ref<WXSDKInstance>& instance);
  static Ref<ZVCircleModel> Circle_pixelScaleFactor(const Json& info,
                                                    const Ref<WXSDKInstance>& instance);
  static Ref<ZVMapControl> Control_pixelScaleFactor(const Json& info,
                                                    const Ref<WXSDKInstance>& instance);

  static CLLocationCoordinate2D CLLocationCoordinate2DLongitude_latitude(double longitude,
                                                                         double latitude);
  static bool CLLocationCoordinateEqualToCoordinate(CLLocationCoordinate2D a,
                                                    CLLocationCoordinate2D b);
  // Drawn into a transparent bitmap of `size` at the main screen's scale; null for a null
  // image or a size that is not positive.
  static Ref<UIImage> resizeWithImage_scaleSize(const Ref<UIImage>& image, CGSize size);
  // The offset (x = dx, y = dy) that moves `inner` inside `outer`, in single precision: a
  // right overflow is mended before a left one, a top one before a bottom one.
  static CGPoint offsetToContainRect_inRect(CGRect inner, CGRect outer);
  // Top, left, bottom, right from elements 0 to 3; a missing or null element gives 0.
  static UIEdgeInsets Padding(const Json& array);
};
