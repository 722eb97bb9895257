// A file module in a temporary sandbox: the four roots, a folder outside them, helpers to
// lay out files and to call one action and take its single answer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/harness/TestApp.h"

class FileTest : public ::testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  FileTest()
      : app_(Json{{"File", "NXFile"}}),
        www_(app_.context()->appInfo()->wwwPath()),
        doc_(app_.context()->appInfo()->documentPath()),
        documents_(app_.context()->appInfo()->publicDocumentsPath()),
        downloads_(app_.context()->appInfo()->downloadsPath()),
        outside_((app_.sandbox() / "outside").string()) {
    std::filesystem::create_directories(outside_);
  }

  // The one answer of an asynchronous action; null when it answered nothing, and a failure
  // when it answered more than once.
  Json call(const std::string& action, Json values) {
    const std::string callbackId = "cb" + std::to_string(++calls_);
    app_.call("File." + action, Json{callbackId, std::move(values)});
    Json results = app_.results(callbackId);
    EXPECT_LE(results.size(), 1u) << action;
    return results.empty() ? Json() : results[0];
  }
  Json callRaw(const std::string& action, Json arguments) {
    app_.call("File." + action, std::move(arguments));
    return app_.transcript();
  }

  static Json ok(Json payload) {
    return Json{{"status", 1}, {"message", std::move(payload)}, {"keepCallback", false}};
  }
  static long codeOf(const Json& result) {
    if (result.value("status", 0) != 2) return 0;
    return result["message"].value("code", 0L);
  }
  // `expected` is the whole answer, or a number: the error code the answer must carry.
  static void expectAnswer(const Json& answer, const Json& expected, const std::string& label) {
    if (expected.is_number()) {
      EXPECT_EQ(codeOf(answer), expected.get<long>()) << label;
    } else {
      EXPECT_EQ(answer, expected) << label;
    }
  }

  Json entry(const std::string& path, bool isDirectory, const std::string& remoteURL) const {
    std::string name = std::filesystem::path(path).filename().string();
    return Json{{"isFile", !isDirectory},
                {"isDirectory", isDirectory},
                {"fullPath", isDirectory ? path + "/" : path},
                {"remoteURL", remoteURL},
                {"name", name}};
  }

  static void put(const std::string& path, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }
  static bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
  }

  TestApp app_;
  const std::string www_;
  const std::string doc_;
  const std::string documents_;
  const std::string downloads_;
  const std::string outside_;

 private:
  int calls_ = 0;
};
