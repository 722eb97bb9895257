/*
 * Checks how page values become native arguments and how native results become page values. Most
 * tests create a TestBridgeTypes object through the bridge, run one of its selectors with typed
 * descriptors, and compare either what the object recorded or the JSON answer. A descriptor that
 * does not suit its parameter is expected to leave that argument zero or null while the call still
 * goes ahead. Later tests follow ids and blocks across several calls, so there the order of the
 * calls matters.
 */
#include <cmath>

#include "platform/objc/NSBlock.h"
#include "plugins/core/bridge/NXBridgeView.h"
#include "tests/plugins/core/bridge/BridgeTestClasses.h"
#include "tests/plugins/core/bridge/BridgeTestSupport.h"

namespace {

// What a parameter received when one descriptor was passed to it.
Json received(TestApp& app, const std::string& selector, const Json& descriptors) {
  // A fresh object starts with received as null. A null result can therefore mean a null argument
  // or a method that did not run, while a zero proves that it ran.
  std::string key = bridgeNew(app, "TestBridgeTypes");
  bridgeCall(app, "__exec", Json{key, selector, descriptors});
  return bridgeObject<TestBridgeTypes>(app, key)->received;
}

TEST(BridgeConversion, EachDescriptorIntoEachParameterKind) {
  TestApp app(bridgeFeatures());
  std::string other = bridgeNew(app, "NXBridgeCalculator");
  // Asking the class for "class" answers with a record whose value is an id for the class itself,
  // which the takeClass: row passes back.
  std::string cls = bridgeCall(app, "invoke", Json{"TestBridgeTypes", "class"})["value"];
  // Rectangle members pass through a float, so 0.1 arrives as 0.1f widened to double, which is not
  // equal to the double 0.1.
  const double tenth = static_cast<double>(0.1f);
  struct Row {
    const char* selector;
    Json descriptor;
    Json expected;
  };
  // Numbers are fitted to the parameter: 2.9 is cut to 2 and 1e20 is held at the int maximum,
  // 2147483647. Numeric text is not parsed, so "3" gives 0, as does "4" for a rectangle's height.
  const Row rows[] = {
      // numbers and booleans, by the parameter's own code
      {"takeInt:", descriptor("NUMBER", 3), 3},
      {"takeLong:", descriptor("number", 3), 3},
      {"takeObject:", descriptor("number", 3), nullptr},
      {"takeBool:", descriptor("boolean", true), true},
      {"takeChar:", descriptor("number", -5), -5},
      {"takeUChar:", descriptor("number", 200), 200},
      {"takeShort:", descriptor("number", -300), -300},
      {"takeUShort:", descriptor("number", 60000), 60000},
      {"takeUInt:", descriptor("number", 4000000000u), 4000000000u},
      {"takeULong:", descriptor("number", 10000000000u), 10000000000u},
      {"takeFloat:", descriptor("number", 1.5), 1.5},
      {"takeDouble:", descriptor("boolean", true), 1.0},
      {"takeInt:", descriptor("number", 2.9), 2},
      {"takeInt:", descriptor("number", 1e20), 2147483647},
      {"takeInt:", descriptor("number", "3"), 0},
      // texts, objects, classes and selectors only into parameters that hold them
      {"takeText:", descriptor("string", "hi ✓"), "hi ✓"},
      {"takeCString:", descriptor("string", "hi"), nullptr},
      {"takeInt:", descriptor("string", "hi"), 0},
      {"takeObject:", descriptor("object", other), "NXBridgeCalculator"},
      {"takeObject:", descriptor("object", "native_missing"), nullptr},
      {"takeInt:", descriptor("object", other), 0},
      {"takeClass:", descriptor("object", cls), "TestBridgeTypes"},
      {"takeClass:", descriptor("object", other), nullptr},
      {"takeSelector:", descriptor("@selector", "takeInt:"), "takeInt:"},
      {"takeSelector:", descriptor("@selector", "neverMadeByAnyCode:"), nullptr},
      {"takeObject:", descriptor("@selector", "takeInt:"), nullptr},
      {"takeJSON:", descriptor("jsonObject", Json{{"a", 1}}), Json{{"a", 1}}},
      {"takeJSON:", descriptor("jsonobject", Json{1, "two", nullptr}), Json{"1", "two", "<null>"}},
      {"takeJSON:", descriptor("jsonObject", "text"), nullptr},
      {"takeInt:", descriptor("jsonObject", Json{{"a", 1}}), 0},
      {"takeObject:", descriptor("null", 1), nullptr},
      {"takeInt:", descriptor("null", 1), 0},
      // rectangles only into a structure of four doubles, each member as a float
      {"takeRect:", descriptor("CGRect", Json{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}),
       Json{1.0, 2.0, 3.0, 4.0}},
      {"takeRect:", descriptor("CGRect", Json{{"x", 0.1}, {"h", "4"}}), Json{tenth, 0.0, 0.0, 0.0}},
      {"takeQuad:", descriptor("CGRect", Json{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}),
       Json{1.0, 2.0, 3.0, 4.0}},
      {"takePair:", descriptor("CGRect", Json{{"x", 1}}), Json{0, 0}},
      {"takeInt:", descriptor("CGRect", Json{{"x", 1}}), 0},
      // anything else leaves the argument zeroed
      {"takeInt:", descriptor("weird", 5), 0},
      {"takeInt:", Json(5), 0},
      {"takeInt:", Json{{"value", 5}}, 0},
      {"takeInt:", descriptor("block", "cb"), 0},
  };
  for (const Row& row : rows) {
    // Names the selector and descriptor in a failure message, since all rows share one
    // expectation.
    SCOPED_TRACE(row.selector + std::string(" ") + row.descriptor.dump());
    EXPECT_EQ(received(app, row.selector, Json{row.descriptor}), row.expected);
  }
}

TEST(BridgeConversion, DescriptorsBeyondTheParametersAreIgnored) {
  TestApp app(bridgeFeatures());
  EXPECT_EQ(
      received(app, "takeInt:and:",
               Json{descriptor("number", 1), descriptor("number", 2), descriptor("number", 3)}),
      Json({1, 2}));
  // With one descriptor for two parameters, the second argument stays 0.
  EXPECT_EQ(received(app, "takeInt:and:", Json{descriptor("number", 1)}), Json({1, 0}));
  // Arguments that are not an array count as none, yet the method still runs with both ints at 0.
  EXPECT_EQ(received(app, "takeInt:and:", "not an array"), Json({0, 0}));
}

// Page text is depth-bounded when parsed; a value made natively is bounded the same way before
// it is converted (recursively) into objects.
TEST(BridgeConversion, JSONObjectsNestedBeyondTheBoundStayUnset) {
  TestApp app(bridgeFeatures());
  auto nested = [](std::size_t levels) {
    Json value = 1;
    // Json::array makes a one-element array at each level, so nested(2) is [[1]].
    for (std::size_t i = 0; i < levels; ++i) value = Json::array({std::move(value)});
    return value;
  };
  // The bound is inclusive: 512 levels are converted, and one more leaves the argument null.
  EXPECT_NE(received(app, "takeJSON:", Json{descriptor("jsonObject", nested(512))}), nullptr);
  EXPECT_EQ(received(app, "takeJSON:", Json{descriptor("jsonObject", nested(513))}), nullptr);
}

TEST(BridgeConversion, NumberBytesOnlyForOneCharacterCodes) {
  EXPECT_EQ(NXInvocation::JSNumberValue2PtrAlloc_type(3, "q").size(), 8u);
  EXPECT_EQ(NXInvocation::JSNumberValue2PtrAlloc_type(3, "B").size(), 1u);
  // Being one character long is not enough, since l, L, @ and v give no bytes either; "rq" is
  // refused although "q" alone gives eight.
  for (const char* type : {"l", "L", "@", "v", "rq", "{P=ii}", ""}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(NXInvocation::JSNumberValue2PtrAlloc_type(3, type).empty());
  }
  EXPECT_TRUE(NXInvocation::JSNumberValue2PtrAlloc_type("3", "i").empty());
  auto bytes = NXInvocation::JSNumberValue2PtrAlloc_type(-2, "s");
  short value = 0;
  // Copying the bytes reads the short without relying on the buffer's alignment.
  std::memcpy(&value, bytes.data(), sizeof value);
  EXPECT_EQ(value, -2);
}

TEST(BridgeConversion, ReturnValuesByTypeCode) {
  TestApp app(bridgeFeatures());
  std::string key = bridgeNew(app, "TestBridgeTypes");
  auto basic = [](Json value) { return Json{{"type", "basic"}, {"value", value}}; };
  struct Row {
    const char* selector;
    Json expected;
  };
  // An empty object stands for a null string or null object, while a void method such as takeInt:
  // answers null. That row passes no arguments at all.
  const Row rows[] = {
      {"boolValue", basic(true)},           {"charValue", basic(-5)},
      {"ucharValue", basic(200)},           {"shortValue", basic(-300)},
      {"ushortValue", basic(60000)},        {"intValue", basic(-70000)},
      {"uintValue", basic(4000000000u)},    {"longValue", basic(-5000000000L)},
      {"ulongValue", basic(10000000000UL)}, {"floatValue", basic(1.5)},
      {"doubleValue", basic(2.25)},         {"cString", basic("bark")},
      {"nullCString", Json::object()},      {"text", basic("hello")},
      {"nothing", Json::object()},          {"takeInt:", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.selector);
    EXPECT_EQ(bridgeCall(app, "__exec", Json{key, row.selector}), row.expected);
  }
  // A returned class comes back as an object record, with the class's own name as its className.
  Json cls = bridgeCall(app, "__exec", Json{key, "classValue"});
  EXPECT_EQ(cls["type"], "object");
  EXPECT_EQ(cls["className"], "TestBridgeTypes");
}

TEST(BridgeConversion, StructuresGoBackOnlyIntoTheirOwnShape) {
  TestApp app(bridgeFeatures());
  std::string key = bridgeNew(app, "TestBridgeTypes");
  Json rect = bridgeCall(app, "__exec", Json{key, "rect"});
  ASSERT_EQ(rect["type"], "struct");
  Json pair = bridgeCall(app, "__exec", Json{key, "pair"});
  ASSERT_EQ(pair["type"], "struct");
  // The value from the answer is handed back unchanged. A CGRect descriptor may fill takeQuad:,
  // but this struct descriptor may not, because its encoding names another structure.
  Json rectBack = descriptor("struct", rect["value"]);

  EXPECT_EQ(received(app, "takeRect:", Json{rectBack}), Json({1.0, 2.0, 3.0, 4.0}));
  // The char is recorded as a number, so both sides hold 120 and 7.
  EXPECT_EQ(received(app, "takePair:", Json{descriptor("struct", pair["value"])}), Json({'x', 7}));
  // Same size, other encoding; other size; not a structure at all.
  EXPECT_EQ(received(app, "takeQuad:", Json{rectBack}), Json({0.0, 0.0, 0.0, 0.0}));
  // The rectangle's four doubles take 32 bytes and the pair only 8, so nothing is copied and both
  // members stay 0.
  EXPECT_EQ(received(app, "takePair:", Json{rectBack}), Json({0, 0}));
  EXPECT_EQ(received(app, "takeRect:", Json{descriptor("struct", key)}),
            Json({0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(received(app, "takeObject:", Json{rectBack}), nullptr);
}

TEST(BridgeConversion, PrivateClassNamesArePublicNames) {
  const std::pair<const char*, const char*> names[] = {
      {"__NSArrayM", "NSMutableArray"},
      {"__NSArray0", "NSArray"},
      {"__NSDictionary0", "NSDictionary"},
      {"__NSDictionaryM", "NSMutableDictionary"},
      {"_NSZeroData", "NSData"},
      {"NSConcreteMutableData", "NSMutableData"},
      {"_UIConcretePasteboard", "UIPasteboard"},
      {"__NSConcreteUUID", "NSUUID"},
      {"NXBridgeView", "NXBridgeView"},
      {"", ""},
  };
  // Names without a public counterpart, including the empty one, come back unchanged.
  for (const auto& [from, to] : names) EXPECT_EQ(NXInvocation::fixClassName(from), to);

  TestApp app(bridgeFeatures());
  std::string view = bridgeNew(app, "NXBridgeView");
  Json subviews = bridgeCall(app, "__exec", Json{view, "subviews"});
  EXPECT_EQ(subviews["className"], "NSMutableArray");
  std::string array = subviews["value"];
  std::string child = bridgeNew(app, "NXBridgeView");
  // The id refers to a live array, so the added child is still there when later calls ask for the
  // count and the element.
  bridgeCall(app, "__exec", Json{array, "addObject:", Json{descriptor("object", child)}});
  EXPECT_EQ(bridgeCall(app, "__exec", Json{array, "count"}),
            Json({{"type", "basic"}, {"value", 1}}));
  EXPECT_EQ(bridgeCall(app, "__exec",
                       Json{array, "objectAtIndex:", Json{descriptor("number", 0)}})["className"],
            "NXBridgeView");
  // Index 9 is past the single element, and the answer is an empty object, the same as for a null
  // result.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{array, "objectAtIndex:", Json{descriptor("number", 9)}}),
            Json::object());
}

TEST(BridgeConversion, BlocksForwardTheirArgumentsToTheCallback) {
  TestApp app(bridgeFeatures());
  std::string key = bridgeNew(app, "TestBridgeTypes");
  // The codes in the parentheses become the block's signature after v for the return and @? for
  // the block itself. L is stored as Q, and the fifth code, i, is left out.
  bridgeCall(app, "__exec", Json{key, "takeBlock:", Json{descriptor("@block(@BL^vi)", "cbBlock")}});
  auto types = bridgeObject<TestBridgeTypes>(app, key);
  EXPECT_EQ(types->received, "v@?@BQ^v");

  auto view = NXBridgeView::viewWithTitle("t");
  // The arguments follow the signature in order: an object for @, a bool for B, an unsigned long
  // for Q and a pointer for ^v.
  objc_callBlock<void>(types->block_, Ref<NSObject>(view), true, 5UL, static_cast<void*>(nullptr));
  objc_callBlock<void>(types->block_, Ref<NSObject>(), false, 0UL, static_cast<void*>(nullptr));
  // Pending work has to run before the callback's results are read.
  app.runUntilIdle();
  Json results = app.results("cbBlock");
  ASSERT_EQ(results.size(), 2u);
  const Json& first = results[0];
  EXPECT_EQ(first["status"], 1);
  // The callback must be kept, because one block can be called repeatedly, as the two results here
  // show.
  EXPECT_EQ(first["keepCallback"], true);
  // Four arguments went in but three come out: the pointer is not forwarded.
  ASSERT_EQ(first["message"].size(), 3u);
  EXPECT_EQ(first["message"][0]["className"], "NXBridgeView");
  // The id in the message leads back to the very same view, not to a copy.
  EXPECT_EQ(bridgeObject<NXBridgeView>(app, first["message"][0]["value"]), view);
  // Block arguments are typed "base", whereas method results are typed "basic".
  EXPECT_EQ(first["message"][1], Json({{"type", "base"}, {"value", true}}));
  EXPECT_EQ(first["message"][2], Json({{"type", "base"}, {"value", 5}}));
  // A null object argument still takes its place in the message, as NSNull, so the later arguments
  // keep their positions.
  EXPECT_EQ(results[1]["message"][0]["className"], "NSNull");

  // A word without "@block(" is its own signature: "block" takes no arguments.
  bridgeCall(app, "__exec", Json{key, "takeBlock:", Json{descriptor("block", "cbPlain")}});
  EXPECT_EQ(types->received, "v@?");
}

}  // namespace
