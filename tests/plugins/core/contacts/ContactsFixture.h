// An application with the contacts and files modules in a fresh sandbox whose address book is
// seeded from a device/contacts.json the test writes; access is granted unless a test says
// otherwise.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "tests/harness/TestApp.h"

class ContactsFixture : public ::testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override {
    DevicePermissions::resetForTesting();
    NSSetHomeDirectory(app_.sandbox().string());
  }
  void TearDown() override {
    NSSetHomeDirectory("");
    DevicePermissions::resetForTesting();
  }

  void seed(const Json& people) {
    std::filesystem::create_directories(app_.sandbox() / "device");
    std::ofstream(app_.sandbox() / "device" / "contacts.json") << people.dump();
  }

  // The one answer of `Contacts.action` called with a fresh callback id.
  Json call(const std::string& action, Json arguments) {
    const std::string callbackId = "cb" + std::to_string(++calls_);
    arguments.insert(arguments.begin(), callbackId);
    app_.call("Contacts." + action, std::move(arguments));
    const Json results = app_.results(callbackId);
    EXPECT_EQ(results.size(), 1u) << action;
    return results.empty() ? Json() : results[0];
  }
  // The message of a successful answer (status 1).
  Json ok(const std::string& action, Json arguments) {
    Json result = call(action, std::move(arguments));
    EXPECT_EQ(result["status"], 1) << result.dump();
    return result["message"];
  }
  Json search(const Json& wanted, const Json& options) {
    return ok("search", Json::array({wanted, options}));
  }
  static Json filter(const std::string& field, const Json& value, bool multiple = true) {
    return Json{{"filter", Json::array({Json{{"field", field}, {"value", value}}})},
                {"multiple", multiple}};
  }

  TestApp app_{Json{{"Contacts", "NXContacts"}, {"File", "NXFile"}}};
  int calls_ = 0;
};
