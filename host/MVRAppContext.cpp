#include "host/MVRAppContext.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRAppContext) {
  builder.method<&MVRAppContext::appInfo>("appInfo")
      .method<&MVRAppContext::appWindow>("appWindow")
      .method<&MVRAppContext::isStreamApp>("isStreamApp");
}

Ref<MVRAppContext> MVRAppContext::make(Ref<MVRAppInfo> appInfo, Json featureList, Json settings) {
  auto context = objc_new<MVRAppContext>();
  context->appInfo_ = std::move(appInfo);
  if (featureList.is_object()) context->featureList_ = std::move(featureList);
  if (settings.is_object()) context->settings_ = std::move(settings);
  context->appWindow_ = MVRAppWindow::make(context);
  return context;
}

std::string MVRAppContext::classNameForFeature(const std::string& feature) const {
  auto found = featureList_.find(feature);
  return found != featureList_.end() && found->is_string() ? found->get<std::string>() : "";
}
