#include <gtest/gtest.h>

#include <clocale>

#include "host/MVRScriptContext.h"
#include "plugins/location/pagemap/NXMapScripts.h"

namespace {
using Json = nlohmann::ordered_json;

// The page side a map script calls: points, result objects and a dispatcher that keeps the
// last call.
constexpr const char* kPageFramework =
    "var qiro = {maps: {Point: function(lng, lat) { this.longitude = lng; this.latitude = lat; },"
    " __SearchPoiResult__: function() {}, __SearchRouteResult__: function() {},"
    " __bridge__: {execCallback: function(id, args) { last = {id: id, args: args}; }}}};"
    " var last = null;";

// Each call gets a new context, so nothing carries over from one script to the next. The framework
// must be evaluated first, because the scripts use `qiro`. If the script never reaches the
// dispatcher, `last` stays null and so does the result.
Json runInPage(const std::string& script) {
  MVRScriptContext context({}, {});
  context.evaluate(kPageFramework);
  auto ran = context.evaluate(script);
  // The message is built only when the check fails, which is also the only time `error` holds
  // something to dereference.
  EXPECT_FALSE(ran.error.has_value()) << *ran.error << "\n" << script;
  return context.evaluate("last").value.value_or(Json());
}
}  // namespace

TEST(NXMapScriptsTest, TemplatesKeepTheirTexts) {
  struct Case {
    // The runs of spaces are part of the expected text, as the comparison is exact. Coordinates go
    // longitude first with six decimals, so 116.4 becomes 116.400000, while the zoom is written as
    // a whole number. mapChange takes the centre, then the north-east corner, then the south-west
    // one.
    std::string script, expected;
  } cases[] = {
      {NXMapScripts::currentCentre(116.403865, 39.915136, "cb1"),
       " var point = new qiro.maps.Point(116.403865,39.915136);        var args = {'state':0, "
       "'point':point};        qiro.maps.__bridge__.execCallback('cb1', args);"},
      {NXMapScripts::userLocationFailed("cb2"),
       "var point = new qiro.maps.Point(0.000000,0.000000);            var args = {'state':-1, "
       "'point':point};            qiro.maps.__bridge__.execCallback('cb2', args);"},
      {NXMapScripts::mapClick(116.403865, 39.915136, "m1"),
       "var args = new qiro.maps.Point(116.403865,39.915136);    "
       "qiro.maps.__bridge__.execCallback('m1', {callbackType:'click',payload:args});"},
      {NXMapScripts::mapChange("m1", 16, 116.4, 39.9, 116.5, 40, 116.3, 39.8),
       "qiro.maps.__bridge__.execCallback('m1', {callbackType:'change',zoom:16,center:{long:116."
       "400000,lat:39.900000},northease:{long:116.500000,lat:40.000000},southwest:{long:116.300000,"
       "lat:39.800000}});"},
      {NXMapScripts::point(1.5, -2.25),
       "function (){    var point = new qiro.maps.Point(1.500000, -2.250000);    return point;    "
       "}()"},
      {NXMapScripts::markerClick("p1"),
       "var args = {type:'markerclick'};        qiro.maps.__bridge__.execCallback('p1', args);"},
      {NXMapScripts::bubbleClick("p1"),
       "qiro.maps.__bridge__.execCallback('p1', {type:'bubbleclick'});"},
      {NXMapScripts::poiFailed("window.qiro", "s1"),
       "{var qiro = window.qiro;        var args = new qiro.maps.__SearchPoiResult__();        "
       "args.__state__ = -1;        args.__type__ = 0;        args.totalNumber = 0;        "
       "args.currentNumber = 0;        args.pageNumber = 0;        args.pageIndex = 0;        "
       "args.poiList = null;        qiro.maps.__bridge__.execCallback('s1', args);}"},
      // A number that is not finite is written as 0.
      {NXMapScripts::point(NAN, INFINITY),
       "function (){    var point = new qiro.maps.Point(0.000000, 0.000000);    return point;    "
       "}()"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.script, c.expected);
}

TEST(NXMapScriptsTest, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the text this pointer refers to.
  std::string saved = old != nullptr ? old : "C";
  // German and French both write a comma as the decimal mark, which would split one coordinate
  // into two arguments. The second is tried when the first is not installed.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  std::string text = NXMapScripts::point(116.5, 39.25);
  // The locale belongs to the whole process, so it is put back before the check.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(text.find("116.500000, 39.250000"), std::string::npos) << text;
}

TEST(NXMapScriptsTest, HostileIdsReachThePageIntact) {
  // The id with a zero byte is built with an explicit length, since a plain C string would end at
  // that byte.
  const std::string ids[] = {"m1",
                             "it's",
                             "back\\slash",
                             "quote\"d",
                             "line\nbreak\r",
                             "sep\u2028arator\u2029",
                             "</script><script>x()</script>",
                             "'); last = 'owned'; ('",
                             std::string("nul\0x", 5),
                             "\x1b\x7f"};
  for (const std::string& id : ids) {
    for (const std::string& script :
         {NXMapScripts::mapClick(1, 2, id), NXMapScripts::markerClick(id),
          NXMapScripts::poiFailed("qiro", id), NXMapScripts::routeFailed("qiro", id),
          NXMapScripts::userLocation(1, 2, id)}) {
      Json last = runInPage(script);
      // An id that broke out of its quotes would show here: the one that assigns 'owned' would
      // leave `last` as a string, not an object.
      ASSERT_TRUE(last.is_object()) << script;
      EXPECT_EQ(last["id"], id) << script;
    }
  }
  Json click = runInPage(NXMapScripts::mapClick(116.403865, 39.915136, "m1"));
  EXPECT_EQ(click["args"]["callbackType"], "click");
  // The number has exactly six decimals, so it survives the template's formatting unchanged.
  EXPECT_DOUBLE_EQ(click["args"]["payload"]["longitude"].get<double>(), 116.403865);
  Json change = runInPage(NXMapScripts::mapChange("m1", 12, 1, 2, 3, 4, 5, 6));
  EXPECT_EQ(change["args"]["zoom"], 12);
}
