// The harness every module test uses: an application in a temporary sandbox, frames, page
// calls by "Feature.action" with JSON arguments, the run loop on the virtual clock, and the
// frames' transcripts as JSON.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRAppContext.h"

class TestApp {
 public:
  using Json = nlohmann::ordered_json;

  // `features`: {"Feature": "ClassName", ...}; `settings`: the manifest's settings object.
  explicit TestApp(Json features = Json::object(), Json settings = Json::object());
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  const Ref<MVRAppContext>& context() const { return context_; }
  const std::filesystem::path& sandbox() const { return sandbox_; }
  // The frame with this id, opened on first use with a base URL inside the package.
  Ref<MVRCoreAppFrame> frame(const std::string& frameID = "main");
  void closeFrame(const std::string& frameID);

  // "Feature.action" with its arguments, then the loop runs until idle.
  void call(const std::string& featureAction, Json arguments, const std::string& frameID = "main");
  std::string callSync(const std::string& featureAction, Json arguments,
                       const std::string& frameID = "main");

  void runUntilIdle();
  // Moves the virtual clock forward, running what falls due.
  void advance(double seconds);

  Json transcript(const std::string& frameID = "main");
  // The results delivered to one callback id, in order.
  Json results(const std::string& callbackId, const std::string& frameID = "main");

 private:
  std::filesystem::path sandbox_;
  Ref<MVRAppContext> context_;
};
