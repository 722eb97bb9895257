/*
 * Asks the window queries about small sets of windows and compares the answers, read as JSON or
 * evaluated as script. The first test builds windows that open and contain one another, then puts
 * a table of questions to that shared state, so the setup has to finish before the table runs. The
 * others set a title from the page's own script and pass awkward ids through an answer.
 */
#include <gtest/gtest.h>

#include <optional>

#include "tests/plugins/ui/NXUIFixture.h"

namespace {

class NXUIQueriesTest : public NXUIFixture {
 protected:
  // The bare word undefined is not JSON and would make the parser throw, so it becomes a string
  // that a table row can expect like other answers.
  Json value(const std::string& method, Json params = Json::array()) {
    const std::string answer = sync(method, std::move(params));
    return answer == "undefined" ? Json("undefined") : Json::parse(answer);
  }
  // What the page's script makes of an answer text.
  Json evaluated(const std::string& text) {
    // The callback fills this local by reference, so the loop has to run before the method
    // returns. The parentheses around the text make an answer such as {"a":1} an object
    // expression; at the start of a statement its brace would open a block.
    std::optional<Json> result;
    app().frame("main")->webEngine()->evaluateJavaScript_completionHandler(
        "(" + text + ")",
        [&result](const std::optional<Json>& value, const std::optional<std::string>& error) {
          result = value ? *value : Json(error.value_or("no value"));
        });
    app().runUntilIdle();
    return result.value_or(Json("no answer"));
  }
};

TEST_F(NXUIQueriesTest, WindowsAreFoundByPlaceNameAndRelation) {
  create("a");
  exec("NWindow", "NWindow",
       Json::array(
           {"b", Json::array({"b.html", Json::object(), "cb", "_www/main.html", {{"k", 1}}})}),
       "a");
  // This window is created like the others, yet the enumWindow row expects only main, a and b.
  exec("NWindow", "NWindow", Json::array({"HideControlBar", Json::array({"c.html"})}));
  exec("NWindow", "show", Json::array({"a", Json::array({"none", 0})}));
  app().runUntilIdle();
  frame("a")->addChildFrame(frame("b"));
  const Json main{{"uuid", "main"}, {"id", "main"}, {"extras", Json::object()}};
  const Json a{{"uuid", "a"}, {"id", nullptr}, {"extras", Json::object()}};
  const Json b{{"uuid", "b"}, {"id", nullptr}, {"extras", {{"k", 1}}}};
  struct Case {
    const char* method;
    Json params;
    Json answer;
  };
  // Nothing found takes several forms: for an unknown window opened gives null, children an empty
  // list, getUrl an empty text and getSelfWindow undefined.
  const std::vector<Case> cases{
      {"enumWindow", Json::array(), Json::array({main, a, b})},
      {"getTopWebview", Json::array(), a},
      {"getLaunchWebview", Json::array(), main},
      {"getSecondWebview", Json::array(), a},
      {"getDisplayWebview", Json::array(), Json::array({main, a})},
      {"currentWebview", Json::array({"b"}), b},
      {"currentWebview", Json::array(), nullptr},
      {"findWindowByName", Json::array({"x", Json::array({"main"})}), main},
      {"findWindowByName", Json::array({"main"}), nullptr},
      {"opener", Json::array({"b"}), a},
      {"opener", Json::array({"main"}), nullptr},
      {"opened", Json::array({"a"}), Json::array({b})},
      {"opened", Json::array({"nobody"}), nullptr},
      {"parent", Json::array({"b"}), a},
      {"parent", Json::array({"a"}), nullptr},
      {"children", Json::array({"a"}), Json::array({{{"uuid", "b"}, {"extras", {{"k", 1}}}}})},
      {"children", Json::array({"nobody"}), Json::array()},
      {"getUrl", Json::array({"nobody"}), ""},
      {"getUrl", Json::array(), "undefined"},
      {"getTitle", Json::array({"a"}), "undefined"},
      {"getSelfWindow", Json::array({"nobody"}), "undefined"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(value(c.method, c.params), c.answer) << c.method << c.params;
  EXPECT_TRUE(value("getUrl", Json::array({"b"})).get<std::string>().ends_with("/b.html"));
  // Set after the table because it changes the opener row: b still came from a, but the answer
  // turns null.
  frame("b")->setBelongTo(4);
  EXPECT_EQ(value("opener", Json::array({"b"})), nullptr);
}

TEST_F(NXUIQueriesTest, TheTitleIsThePagesOwn) {
  create("a");
  frame("a")->webEngine()->evaluateJavaScript_completionHandler("document.title = 'T\\u00e9'",
                                                                nullptr);
  app().runUntilIdle();
  EXPECT_EQ(value("getTitle", Json::array({"a"})), "T\u00e9");
}

TEST_F(NXUIQueriesTest, HostileIdsComeBackIntactThroughThePagesScript) {
  // A quote or raw line break that came through unescaped would end the string literal early, and
  // the text would no longer evaluate to the id.
  const std::vector<std::string> ids{"plain",
                                     "it's",
                                     "back\\slash",
                                     "quote\"d",
                                     "line\nbreak",
                                     "sep\u2028arator",
                                     "x'});alert(1);({'"};
  for (const std::string& id : ids) {
    create(id);
    const std::string answer = sync("getSelfWindow", Json::array({id}));
    EXPECT_EQ(evaluated(answer), Json({{"uuid", id}, {"id", "(null)"}})) << answer;
  }
}

}  // namespace
