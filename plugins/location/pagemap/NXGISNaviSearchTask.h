#pragma once

#include "platform/maps/AMapSearchAPI.h"
#include "plugins/location/pagemap/XTask.h"

// A route search's last step: the route request from the first step's point to the second's,
// sent as transit, driving or walking by the request's kind. It keeps the answer to its own
// request and ignores others.
class NXGISNaviSearchTask : public XTask, public AMapSearchDelegate {
  OBJC_CLASS(NXGISNaviSearchTask, XTask);

 public:
  static Ref<NXGISNaviSearchTask> taskWithSearch_request(
      const Ref<AMapSearchAPI>& search, Shared<AMapRouteSearchBaseRequest> request);
  const Shared<AMapRouteSearchBaseRequest>& request() const { return request_; }
  const Shared<AMapRouteSearchResponse>& response() const { return response_; }

  void onRouteSearchDone_response(const Shared<AMapRouteSearchBaseRequest>& request,
                                  const Shared<AMapRouteSearchResponse>& response) override;
  void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                          const Ref<NSError>& error) override;

 protected:
  void main(const Ref<XTaskExecute>& context) override;

 private:
  WeakRef<AMapSearchAPI> search_;
  Shared<AMapRouteSearchBaseRequest> request_;
  Shared<AMapRouteSearchResponse> response_;
};
