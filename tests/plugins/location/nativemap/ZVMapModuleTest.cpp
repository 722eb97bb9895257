/*
 * Drives the map module as a page would: a call goes in through the component manager, the clock
 * is moved on, and the answers that arrive through the engine's output are compared. Two tests
 * bypass the page and call ZVMapSearchAPI directly, to hold several requests open at once and to
 * look at what is sent to the search service. The host, map, network and application objects used
 * here are shared by the whole process, so the fixture resets them around a test. An answer that
 * needs a search arrives only after the clock has advanced, while a refused call answers with no
 * wait.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/WXComponentManager.h"
#include "host/WXSDKEngine.h"
#include "host/WXSDKInstance.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/location/CLWorldMap.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapSearchAPI.h"
#include "platform/uikit/UIApplication.h"
#include "plugins/location/nativemap/ErrorInfoUtility.h"
#include "plugins/location/nativemap/ZVMapSearchAPI.h"
#include "tests/harness/TestApp.h"

namespace {
using Json = nlohmann::ordered_json;

// Takes both coordinates as JSON rather than as doubles, so that a case can pass text, null or a
// boolean where a number belongs.
Json point(Json longitude, Json latitude) {
  return {{"longitude", std::move(longitude)}, {"latitude", std::move(latitude)}};
}

const Json kCentre = point(116.404, 39.915);

// Rounds to single precision and widens again, which gives the value a coordinate has after
// passing through a float. 39.915 changes slightly on the way, while 1.5 and 10.25 come back
// exactly.
double single(double value) {
  return static_cast<float>(value);
}

// Sits between the search service and the adapter and notes each tips request's location.
struct TipsSpy : AMapSearchDelegate {
  // Must be set before the first response arrives, because the spy passes responses on through it.
  Ref<ZVMapSearchAPI> adapter;
  std::vector<std::string> locations;
  void onInputTipsSearchDone_response(
      const Shared<AMapInputTipsSearchRequest>& request,
      const Shared<AMapInputTipsSearchResponse>& response) override {
    // The location is noted before the response is handed on, so the list follows the order in
    // which responses arrive. Without the forwarding call below, the adapter's callers would get
    // no answer.
    locations.push_back(request->location);
    adapter->onInputTipsSearchDone_response(request, response);
  }
};

// A native page with the map module registered as the example's manifest does.
class ZVMapModuleTest : public testing::Test {
 protected:
  void SetUp() override { open(Json::object()); }
  void TearDown() override { close(); }
  // The settings go into the TestApp constructor, so a test that needs other settings has to close
  // and open again. Shared state is reset first, and the module is registered before the page that
  // calls it is made.
  void open(const Json& settings) {
    CLWorldMap::resetForTesting();
    AMapSearchAPI::resetForTesting();
    WXSDKEngine::reset();
    WXSDKEngine::registerModule("mapModule", "ZVMapModule");
    WXSDKEngine::setOutput([this](const Json& line) { out_.push_back(line); });
    app_ = std::make_unique<TestApp>(Json::object(), settings);
    page_ = WXSDKInstance::make(app_->frame("np"));
    app_->frame("np")->setWeexInstance(page_);
  }
  void close() {
    // The output callback captures this fixture, so it is removed before anything it relies on is
    // torn down. The frame is closed while app_ still exists, and app_ goes only after the page
    // reference has been dropped.
    WXSDKEngine::setOutput(nullptr);
    WXSDKEngine::reset();
    app_->closeFrame("np");
    page_ = nullptr;
    app_.reset();
    CLWorldMap::resetForTesting();
    AMapPrivacyConsent::resetForTesting();
    DeviceNetwork::resetForTesting();
    UIApplication::resetForTesting();
  }
  // The answers the page received for one call, after `wait` seconds of the clock.
  std::vector<Json> call(const std::string& method, Json args, double wait = 0.2) {
    // Earlier answers are dropped, so the returned list belongs to this call alone. An empty
    // string from callModuleMethod means that the call was accepted.
    out_.clear();
    EXPECT_EQ(page_->componentManager().callModuleMethod("mapModule", method, args), "");
    app_->advance(wait);
    return out_;
  }
  Json result(const std::string& method, const Json& options) {
    // Wraps the options as the single argument and expects exactly one answer, which must not keep
    // the callback alive. With any other count it returns null, so that answers[0] is not read
    // from an empty list.
    auto answers = call(method, Json::array({options}));
    EXPECT_EQ(answers.size(), 1U) << method << " " << options.dump();
    if (answers.size() != 1) return nullptr;
    EXPECT_EQ(answers[0]["keepAlive"], false);
    return answers[0]["result"];
  }

  std::unique_ptr<TestApp> app_;
  Ref<WXSDKInstance> page_;
  std::vector<Json> out_;
};

TEST_F(ZVMapModuleTest, PoiPagesRoundUpAndOmittedOptionsTakeTheirDefaults) {
  // Expected numbers for 25 matches: 10 a page needs 3 pages, 5 a page needs 5, and 20 a page
  // needs 2. The last page holds the remainder, so index 3 at 10 a page returns 25 - 20 = 5
  // places, and so does index 2 at 20 a page. A radius of 50 finds nothing, which is still a
  // success with zero pages. Offset and index may also come as text.
  struct Case {
    const char* method;
    Json options;
    long total, current, pages, index;
  } cases[] = {
      // 25 noodle houses lie within the default 3000 m; page 1 of 10 a page.
      {"poiSearchNearBy", {{"key", "noodle"}, {"point", kCentre}}, 25, 10, 3, 1},
      {"poiSearchNearBy", {{"key", "noodle"}, {"point", kCentre}, {"offset", 5}}, 25, 5, 5, 1},
      {"poiSearchNearBy", {{"key", "noodle"}, {"point", kCentre}, {"radius", 50}}, 0, 0, 0, 1},
      {"poiKeywordsSearch", {{"key", "noodle"}, {"city", "Beijing"}, {"index", 3}}, 25, 5, 3, 3},
      {"poiKeywordsSearch", {{"key", "noodle"}, {"offset", "20"}, {"index", "2"}}, 25, 5, 2, 2},
      {"poiKeywordsSearch", {{"key", "noodle"}, {"offset", 0}}, 25, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const Json answer = result(c.method, c.options);
    ASSERT_EQ(answer["type"], "success") << answer.dump();
    const Json& data = answer["data"];
    EXPECT_EQ(data["totalNumber"], c.total) << c.options.dump();
    EXPECT_EQ(data["currentNumber"], c.current) << c.options.dump();
    EXPECT_EQ(data["pageNumber"], c.pages) << c.options.dump();
    EXPECT_EQ(data["pageIndex"], c.index) << c.options.dump();
    // The list itself has to agree with the reported count, not only the numbers with each other.
    EXPECT_EQ(data["poiList"].size(), static_cast<std::size_t>(c.current));
  }
  const Json first =
      result("poiSearchNearBy", {{"key", "cafe"}, {"point", kCentre}, {"radius", 500}});
  const Json& poi = first["data"]["poiList"][0];
  EXPECT_EQ(poi["name"], "Lantern Café");
  EXPECT_EQ(poi["address"], "12 Lantern Avenue");
  EXPECT_DOUBLE_EQ(poi["location"]["longitude"].get<double>(), 116.4045);
  // An exact division adds no extra page, and a page size of zero gives zero instead of dividing
  // by it.
  EXPECT_EQ(ZVMapSearchAPI::pageNumber(20, 10), 2);
  EXPECT_EQ(ZVMapSearchAPI::pageNumber(0, 0), 0);
}

TEST_F(ZVMapModuleTest, ReverseGeocodeAnswersTheStreetNumberOrElseTheAskedPoint) {
  Json answer = result("reverseGeocode", {{"point", kCentre}});
  ASSERT_EQ(answer["type"], "success") << answer.dump();
  EXPECT_FALSE(answer["data"]["address"].get<std::string>().empty());
  // The answer's place differs from the point that was asked for, which shows that the street
  // number's coordinates were used.
  EXPECT_NE(answer["data"]["latitude"].get<double>(), single(39.915))
      << "the street number's own place";
  // Far out at sea nothing is numbered: the answer keeps the point, not (0, 0).
  answer = result("reverseGeocode", {{"point", point("10.25", 1.5)}});
  // The longitude went in as the text "10.25" and comes back as a number.
  ASSERT_EQ(answer["type"], "success") << answer.dump();
  EXPECT_EQ(answer["data"]["address"], "");
  EXPECT_DOUBLE_EQ(answer["data"]["latitude"].get<double>(), single(1.5));
  EXPECT_DOUBLE_EQ(answer["data"]["longitude"].get<double>(), single(10.25));
}

TEST_F(ZVMapModuleTest, MissingRequiredOptionsAnswerMinusOneAtOnce) {
  // These cover a missing point, a point lacking or nulling one coordinate, a missing key, and
  // options or a point that are not objects at all.
  const std::vector<std::pair<const char*, Json>> cases{
      {"reverseGeocode", Json::object()},
      {"reverseGeocode", {{"point", {{"latitude", 39.9}}}}},
      {"reverseGeocode", {{"point", point(nullptr, 39.9)}}},
      {"reverseGeocode", "39.9,116.4"},
      {"poiSearchNearBy", {{"point", kCentre}}},
      {"poiSearchNearBy", {{"key", "cafe"}, {"point", 5}}},
      {"poiKeywordsSearch", {{"point", kCentre}}},
      {"inputTipsSearch", Json::array({"cafe"})},
      {"inputTipsSearch", nullptr},
  };
  for (const auto& [method, options] : cases) {
    // A wait of 0 leaves the clock where it is, so the refusal has to be there without any search
    // having run.
    auto answers = call(method, Json::array({options}), 0);
    ASSERT_EQ(answers.size(), 1U) << method << " " << options.dump();
    EXPECT_EQ(answers[0]["result"]["code"], -1) << method << " " << options.dump();
  }
  // An empty argument list, with no options value at all, is refused in the same way.
  EXPECT_EQ(call("poiKeywordsSearch", Json::array(), 0).at(0)["result"]["code"], -1);
}

TEST_F(ZVMapModuleTest, FailuresCarryTheCodesTextAndTheHttpsDocumentation) {
  // With no network the search itself fails. The page then sees the general code -100, and the
  // service's own code 1806 appears only inside the message text.
  DeviceNetwork::setType("none");
  const Json answer = result("poiKeywordsSearch", {{"key", "cafe"}});
  EXPECT_EQ(answer["code"], -100);
  const std::string message = answer["msg"];
  EXPECT_NE(message.find("mapSearch"), std::string::npos) << message;
  EXPECT_NE(message.find("1806"), std::string::npos) << message;
  EXPECT_NE(message.find("Error message:Abnormal connection, usually without network. Visit "
                         "[https://lbs.amap.com/api/ios-sdk/guide/map-tool/errorcode/] for more "
                         "information."),
            std::string::npos)
      << message;
  EXPECT_EQ(ErrorInfoUtility::errorInfoMapping().size(), 30U);
  // A code that the table does not list still gets a description, so a message can be built for
  // any number.
  EXPECT_NE(ErrorInfoUtility::errorDescriptionWithCode(77).find("Unknown error"),
            std::string::npos);
}

TEST_F(ZVMapModuleTest, ConsentComesFromTheApplicationsSetting) {
  // SetUp has already opened an application with default settings, so it is closed before one
  // without consent is opened. close() also resets the consent state, which keeps the refusal from
  // reaching the second half of the test.
  close();
  open({{"mapPrivacyConsent", false}});
  Json answer = result("inputTipsSearch", {{"key", "cafe"}});
  EXPECT_EQ(answer["code"], -100);
  EXPECT_NE(answer["msg"].get<std::string>().find("1800"), std::string::npos);
  close();
  open(Json::object());
  answer = result("inputTipsSearch", {{"key", "cafe"}});
  ASSERT_EQ(answer["type"], "success") << answer.dump();
  // The reported count must match the list, and the check after it keeps two zeros from passing.
  EXPECT_EQ(answer["data"]["count"], answer["data"]["tips"].size());
  EXPECT_GT(answer["data"]["count"].get<long>(), 0);
}

TEST_F(ZVMapModuleTest, OverlappingRequestsAreEachAnsweredOnceToTheirOwnCaller) {
  // One adapter is called directly, so that four requests are open on the same object at the same
  // time.
  auto adapter = objc_new<ZVMapSearchAPI>();
  std::vector<std::pair<std::string, Json>> answers;
  // Makes a callback that files its answer under a name. The name is captured by value because the
  // callback runs after this function has returned.
  const auto to = [&answers](std::string who) {
    return [&answers, who](const Json& result) { answers.emplace_back(who, result); };
  };
  adapter->reverseGeocode_block({{"point", kCentre}}, to("near"));
  adapter->reverseGeocode_block({{"point", point(10.25, 1.5)}}, to("sea"));
  adapter->poiSearchNearBy_block({{"key", "noodle"}, {"point", kCentre}, {"offset", 5}}, to("5"));
  adapter->poiKeywordsSearch_block({{"key", "noodle"}, {"offset", 20}}, to("20"));
  // Nothing is answered until the clock moves, so all four requests are still waiting here.
  EXPECT_EQ(adapter->pendingRequests(), 4U);
  app_->advance(0.2);
  ASSERT_EQ(answers.size(), 4U);
  EXPECT_EQ(answers[0].first, "near");
  EXPECT_FALSE(answers[0].second["data"]["address"].get<std::string>().empty());
  EXPECT_EQ(answers[1].first, "sea");
  EXPECT_EQ(answers[1].second["data"]["address"], "");
  EXPECT_EQ(answers[2].first, "5");
  // Both searches find 25 places, so 5 a page gives 5 pages and 20 a page gives 2. If the adapter
  // remembered only the latest page size, this answer would be counted with 20 and report 2.
  EXPECT_EQ(answers[2].second["data"]["pageNumber"], 5) << "its own page size";
  EXPECT_EQ(answers[3].first, "20");
  EXPECT_EQ(answers[3].second["data"]["pageNumber"], 2);
  // Answered requests have to leave the table, or it would grow with every search.
  EXPECT_EQ(adapter->pendingRequests(), 0U);
}

TEST_F(ZVMapModuleTest, TheTipsLocationIsSentOnlyForTwoFiniteNumbers) {
  auto adapter = objc_new<ZVMapSearchAPI>();
  auto spy = std::make_shared<TipsSpy>();
  spy->adapter = adapter;
  // The spy takes the delegate's place on the search object and calls the adapter itself, so
  // answers still reach the callers.
  adapter->search()->setDelegate(spy);
  // Text coordinates are sent as written, so "116.40" keeps its final zero. "116.4,0" is refused
  // although it starts with a number, since its comma would add a third field to the location. A
  // rejected point gives an empty location.
  const std::vector<std::pair<Json, std::string>> cases{
      {point(116.4, 39.9), "116.4,39.9"},
      {point("116.40", "39.90"), "116.40,39.90"},
      {point(116, -40), "116,-40"},
      {{{"longitude", 116.4}}, ""},
      {point("116.4,0", 39.9), ""},
      {point("inf", 39.9), ""},
      {point(116.4, "nan"), ""},
      {point(116.4, "39.9px"), ""},
      {point(true, 39.9), ""},
      {"116.4,39.9", ""},
  };
  int answered = 0;
  for (const auto& [at, expected] : cases)
    adapter->inputTipsSearch_block({{"key", "cafe"}, {"point", at}},
                                   [&answered](const Json&) { ++answered; });
  app_->advance(0.2);
  // A point that cannot be used does not fail the search: every request is still sent and
  // answered.
  EXPECT_EQ(answered, static_cast<int>(cases.size()));
  // Stops the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(spy->locations.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(spy->locations[i], cases[i].second) << cases[i].first.dump();
}

TEST_F(ZVMapModuleTest, ProviderAndNavigationHandOff) {
  out_.clear();
  EXPECT_EQ(page_->componentManager().callModuleMethod("mapModule", "getProvider", Json::array()),
            "");
  // The provider is known without a search, so its answer is already there when the call returns.
  ASSERT_EQ(out_.size(), 1U);
  EXPECT_EQ(out_[0]["value"], "amap");

  // With the latitude missing the call is refused, and no map link may have been opened by then.
  auto answers = call("openSystemMapNavigation", Json::array({{{"longitude", 116.4}}}), 0);
  ASSERT_EQ(answers.size(), 1U);
  EXPECT_EQ(answers[0]["result"]["code"], -1);
  EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());

  answers = call("openSystemMapNavigation",
                 Json::array({{{"longitude", "116.4"}, {"latitude", 39.9}, {"name", "A & B"}}}));
  ASSERT_EQ(answers.size(), 1U);
  EXPECT_EQ(answers[0]["result"]["type"], "success");
  // The directions link comes first and the place link second. The text longitude "116.4" is
  // printed like the numeric latitude, with six decimals. The ampersand in the name is escaped as
  // %26, since a bare one would end the q parameter.
  EXPECT_EQ(
      UIApplication::sharedApplication()->openedURLs(),
      (std::vector<std::string>{"https://maps.apple.com/?saddr=Current%20Location&daddr="
                                "39.900000,116.400000&q=A%20%26%20B&dirflg=d",
                                "https://maps.apple.com/?ll=39.900000,116.400000&q=A%20%26%20B"}));
}

}  // namespace
