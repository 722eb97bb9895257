#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/objc/NSObject.h"

// Base of native-page components. The host makes a component with the page's attributes
// and the events the page listens to; `fireEvent:params:` reaches the page only for those.
class WXComponent : public NSObject {
  OBJC_CLASS(WXComponent, NSObject);
  using Json = nlohmann::ordered_json;
  // Receives {"instance", "ref", "event", "params"} for every event sent to a page.
  using EventSink = std::function<void(const Json& event)>;

  virtual void initWithRef_type_attributes_events(const std::string& ref, const std::string& type,
                                                  const Json& attributes, const Json& events,
                                                  const std::string& instanceID);
  const std::string& ref() const { return ref_; }
  const std::string& type() const { return type_; }
  const Json& attributes() const { return attributes_; }
  const std::string& instanceID() const { return instanceID_; }

  virtual void addEvent(const std::string& name);
  virtual void removeEvent(const std::string& name);
  virtual void updateAttributes(const Json& attributes);
  bool listensTo(const std::string& name) const { return events_.count(name) != 0; }

  // Sends {"detail": params} when the page listens to the event.
  void fireEvent_params(const std::string& name, const Json& params);
  static void setEventSink(EventSink sink);

 private:
  std::string ref_;
  std::string type_;
  std::string instanceID_;
  Json attributes_ = Json::object();
  std::set<std::string> events_;
};
