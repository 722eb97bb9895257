/*
 * Callbacks through which the search service hands over one outcome per delivered answer: a
 * failure, or the response for that kind of request. The POI searches share one callback and the
 * route searches another, so those requests arrive as base types.
 */
#pragma once

#include <memory>

#include "platform/maps/AMapSearchRequests.h"
#include "platform/objc/ClassBuilder.h"

class NSError;

// What the search service tells its delegate, on the main thread. Every answer names its
// request; a delegate overrides the answers it wants.
class AMapSearchDelegate {
 public:
  template <class T>
  using Shared = std::shared_ptr<T>;

  virtual ~AMapSearchDelegate() = default;
  // Takes the root type because any kind of request can fail. Unless overridden, failures pass
  // silently.
  virtual void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>&,
                                                  const Ref<NSError>&) {}
  virtual void onPOISearchDone_response(const Shared<AMapPOISearchBaseRequest>&,
                                        const Shared<AMapPOISearchResponse>&) {}
  virtual void onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>&,
                                            const Shared<AMapGeocodeSearchResponse>&) {}
  virtual void onReGeocodeSearchDone_response(const Shared<AMapReGeocodeSearchRequest>&,
                                              const Shared<AMapReGeocodeSearchResponse>&) {}
  virtual void onInputTipsSearchDone_response(const Shared<AMapInputTipsSearchRequest>&,
                                              const Shared<AMapInputTipsSearchResponse>&) {}
  // To learn which route search answered, compare the pointer with the request sent, or use a
  // dynamic cast.
  virtual void onRouteSearchDone_response(const Shared<AMapRouteSearchBaseRequest>&,
                                          const Shared<AMapRouteSearchResponse>&) {}
};
