#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/maps/AMapSearchDelegate.h"
#include "platform/objc/ClassBuilder.h"

class CLWorldMap;

// The map SDK's search service over the world map (`CLWorldMap`): POI searches, geocoding,
// re-geocoding, input tips and routes. A request is worked out when it is sent; its answer
// reaches the delegate on the main thread after `latency` seconds on the run loop's clock,
// so answers keep the order of their requests. Without the privacy consent every request
// fails with 1800, without a network (`DeviceNetwork`) with 1806, and a request missing what
// it needs with 1200. The delegate is not retained; an answer finds the delegate of its time,
// and none after `cancelAllRequests` or the service's release. Main thread.
class AMapSearchAPI : public NSObject {
  OBJC_CLASS(AMapSearchAPI, NSObject);

 public:
  template <class T>
  using Shared = std::shared_ptr<T>;

  static constexpr const char* kErrorDomain = "AMapFoundationErrorDomain";
  static constexpr long kErrorUnknown = 1800;
  static constexpr long kErrorNotConnectedToInternet = 1806;
  static constexpr long kErrorInvalidParameter = 1200;
  static constexpr double kDefaultLatency = 0.05;
  static constexpr long kMaxOffset = 100;
  static constexpr long kMaxPage = 1'000'000'000;
  static constexpr long kMaxRadius = 50000;

  static void updatePrivacyShow_privacyInfo(long show, long info);
  static void updatePrivacyAgree(long agree);
  static double latency();
  static void setLatency(double seconds);
  static void resetForTesting();
  // The service's English text for an error code; empty for a code it does not know.
  static std::string errorDescription(long code);

  std::shared_ptr<AMapSearchDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<AMapSearchDelegate>& delegate) { delegate_ = delegate; }

  void AMapPOIKeywordsSearch(Shared<AMapPOIKeywordsSearchRequest> request);
  void AMapPOIAroundSearch(Shared<AMapPOIAroundSearchRequest> request);
  void AMapPOIPolygonSearch(Shared<AMapPOIPolygonSearchRequest> request);
  void AMapGeocodeSearch(Shared<AMapGeocodeSearchRequest> request);
  void AMapReGoecodeSearch(Shared<AMapReGeocodeSearchRequest> request);
  void AMapInputTipsSearch(Shared<AMapInputTipsSearchRequest> request);
  void AMapDrivingV2RouteSearch(Shared<AMapDrivingCalRouteSearchRequest> request);
  void AMapWalkingRouteSearch(Shared<AMapWalkingRouteSearchRequest> request);
  void AMapTransitRouteSearch(Shared<AMapTransitRouteSearchRequest> request);
  // Answers not yet delivered are dropped.
  void cancelAllRequests() { ++generation_; }

 private:
  template <class Response>
  using Work = std::function<Shared<Response>(CLWorldMap& map, long& error)>;

  template <class Request, class Response>
  void send(Shared<Request> request, Work<Response> work,
            void (AMapSearchDelegate::*done)(const Shared<Request>&, const Shared<Response>&));
  void deliver(std::function<void(AMapSearchDelegate&)> answer);

  std::weak_ptr<AMapSearchDelegate> delegate_;
  long generation_ = 0;
};
