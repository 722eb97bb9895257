// The application the page-facing fuzz targets drive: the harness's application in a fresh
// temporary sandbox per input, with small files (text, image, archive, clip) in its private
// documents, both payment channels configured in its package's Info.plist, and a canary folder
// beside the sandboxes ("../../../../canary/keep" from the private documents) that no page may
// reach. The canary is checked when each input has run: a page that escaped its sandbox fails the
// run.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/harness/TestApp.h"

class FuzzApp {
 public:
  using Json = nlohmann::ordered_json;

  // Every page module of the core family under its feature name (the bridge aside: it has
  // its own target, which keeps to harmless classes).
  static Json coreFeatures();
  // Once, before the first input: reads the documents from the fixtures folder (ORVO_FIXTURES
  // or the source tree's) and makes the scratch folder the sandboxes and the canary live in.
  static void start();

  explicit FuzzApp(Json features = coreFeatures(), Json settings = Json::object());
  ~FuzzApp();
  FuzzApp(const FuzzApp&) = delete;
  FuzzApp& operator=(const FuzzApp&) = delete;

  TestApp& app() { return app_; }
  // Runs the loop until idle, then lets up to `seconds` of virtual time pass (timers, waits).
  void settle(double seconds = 1);

 private:
  TestApp app_;
};
