/*
 * Builds the script texts that carry map results and events into a page. The named builders pair a
 * template with its values in placeholder order and hand both to format, which walks the template
 * once and lets put write each value. Ids pass through quoted because they land inside quotes;
 * arguments that are themselves script expressions, such as lists and points, go in unchanged.
 * Nothing is kept between calls.
 */
#include "plugins/location/pagemap/NXMapScripts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {
// 24 characters are enough: the longest 64-bit value, with its minus sign, takes 20.
std::string whole(long value) {
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return {buffer, end};
}

// Appends the next value as the placeholder asks; a value of another kind is converted.
void put(std::string& out, char kind, const NXMapScripts::Value& value) {
  // A number given for "%@" writes nothing; only text fits there.
  if (kind == '@') {
    if (auto text = std::get_if<std::string>(&value)) out += *text;
    return;
  }
  // Text given for a number placeholder counts as 0.
  double number = std::holds_alternative<double>(value) ? std::get<double>(value)
                  : std::holds_alternative<long>(value) ? static_cast<double>(std::get<long>(value))
                                                        : 0;
  if (kind == 'f') {
    out += NXMapScripts::fixed(number);
  } else if (std::holds_alternative<long>(value)) {
    // A long is printed directly, since a trip through double would lose digits above 2^53.
    out += whole(std::get<long>(value));
  } else {
    // The cast drops the fraction (7.9 gives 7, -7.9 gives -7). The bound lies just under the
    // largest 64-bit long, because casting a double outside the range is undefined.
    out += whole(std::isfinite(number) && std::fabs(number) < 9e18 ? static_cast<long>(number) : 0);
  }
}
}  // namespace

std::string NXMapScripts::fixed(double value) {
  if (!std::isfinite(value)) value = 0;
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters. 31.2304 comes out as "31.230400".
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return {buffer, result.ptr};
}

std::string NXMapScripts::format(std::string_view templ, const std::vector<Value>& values) {
  std::string out;
  out.reserve(templ.size() + 64);
  std::size_t next = 0;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    char kind = i + 1 < templ.size() ? templ[i + 1] : '\0';
    // Inserted text is not scanned again, so an id holding "%d" stays as it is. There is no escape
    // for a percent sign: one that is not followed by f, d or @ is copied, as in "100%".
    if (templ[i] == '%' && (kind == 'f' || kind == 'd' || kind == '@')) {
      if (next < values.size()) put(out, kind, values[next]);
      // Advances even when the values have run out; such a placeholder leaves nothing in the
      // output.
      ++next;
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

std::string NXMapScripts::quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes of 0x80 and above are not negative and do not fall into the control
    // character branch.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' || c == '\'' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      // The escape is six characters plus the closing null, which fits in eight.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      // In UTF-8 these two separators are E2 80 A8 and E2 80 A9. Older script engines end a line
      // at them even inside a string. All three bytes are used up: two here, one by the loop.
      out += buffer;
    } else if (c == 0xE2 && i + 2 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (c == '<' && i + 1 < text.size() && text[i + 1] == '/') {
      // The backslash vanishes when the script is read, so the page still sees the same text:
      // it's</b> becomes it\'s<\/b>.
      out += "<\\/";
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Longitude comes first in the page's Point, the reverse of CLLocationCoordinate2D.
std::string NXMapScripts::currentCentre(double longitude, double latitude, const std::string& id) {
  return format(
      " var point = new qiro.maps.Point(%f,%f);        var args = {'state':0, 'point':point};"
      "        qiro.maps.__bridge__.execCallback('%@', args);",
      {longitude, latitude, quoted(id)});
}

std::string NXMapScripts::userLocation(double longitude, double latitude, const std::string& id) {
  return format(
      "var point = new qiro.maps.Point(%f,%f);            var args = {'state':0, "
      "'point':point};            qiro.maps.__bridge__.execCallback('%@', args);",
      {longitude, latitude, quoted(id)});
}

// State -1 marks the failure; the point 0,0 is only there so that args has the same form as on
// success.
std::string NXMapScripts::userLocationFailed(const std::string& id) {
  return format(
      "var point = new qiro.maps.Point(%f,%f);            var args = {'state':-1, "
      "'point':point};            qiro.maps.__bridge__.execCallback('%@', args);",
      {0.0, 0.0, quoted(id)});
}

std::string NXMapScripts::mapClick(double longitude, double latitude, const std::string& id) {
  return format(
      "var args = new qiro.maps.Point(%f,%f);    qiro.maps.__bridge__.execCallback('%@', "
      "{callbackType:'click',payload:args});",
      {longitude, latitude, quoted(id)});
}

// The values must follow the template: id, zoom, then longitude before latitude for centre,
// north-east and south-west. zoom is a long to suit "%d".
std::string NXMapScripts::mapChange(const std::string& id, long zoom, double centreLongitude,
                                    double centreLatitude, double northEastLongitude,
                                    double northEastLatitude, double southWestLongitude,
                                    double southWestLatitude) {
  return format(
      "qiro.maps.__bridge__.execCallback('%@', "
      "{callbackType:'change',zoom:%d,center:{long:%f,lat:%f},northease:{long:%f,lat:%f},"
      "southwest:{long:%f,lat:%f}});",
      {quoted(id), zoom, centreLongitude, centreLatitude, northEastLongitude, northEastLatitude,
       southWestLongitude, southWestLatitude});
}

// An expression that calls itself and yields the point, meant to stand inside a larger script, for
// instance as a route's start. Alone as a statement it would be a syntax error.
std::string NXMapScripts::point(double longitude, double latitude) {
  return format("function (){    var point = new qiro.maps.Point(%f, %f);    return point;    }()",
                {longitude, latitude});
}

std::string NXMapScripts::markerClick(const std::string& id) {
  return format(
      "var args = {type:'markerclick'};        qiro.maps.__bridge__.execCallback('%@', args);",
      {quoted(id)});
}

std::string NXMapScripts::bubbleClick(const std::string& id) {
  return format("qiro.maps.__bridge__.execCallback('%@', {type:'bubbleclick'});", {quoted(id)});
}

// qiro and list are inserted as script, not as quoted text, so the caller must already have
// escaped any text inside the list.
std::string NXMapScripts::poiResult(const std::string& qiro, long total, long current, long pages,
                                    long pageIndex, const std::string& list,
                                    const std::string& id) {
  return format(
      "{ var qiro =%@;        var result = new qiro.maps.__SearchPoiResult__();        "
      "result.__state__ = 0;        result.__type__ = 0;        result.totalNumber = %d;        "
      "result.currentNumber = %d;        result.pageNumber = %d;        result.pageIndex = %d;"
      "        result.poiList = %@;        qiro.maps.__bridge__.execCallback('%@', result);}",
      {qiro, total, current, pages, pageIndex, list, quoted(id)});
}

// Sets the same fields as poiResult, with zero counts and a null list, so a page handler can read
// them in both cases.
std::string NXMapScripts::poiFailed(const std::string& qiro, const std::string& id) {
  return format(
      "{var qiro = %@;        var args = new qiro.maps.__SearchPoiResult__();        "
      "args.__state__ = -1;        args.__type__ = 0;        args.totalNumber = 0;        "
      "args.currentNumber = 0;        args.pageNumber = 0;        args.pageIndex = 0;        "
      "args.poiList = null;        qiro.maps.__bridge__.execCallback('%@', args);}",
      {qiro, quoted(id)});
}

// start, end and list are script expressions; point() gives one that suits start and end. __type__
// is 1 here and 0 for place searches.
std::string NXMapScripts::routeResult(const std::string& qiro, const std::string& start,
                                      const std::string& end, long count, const std::string& list,
                                      const std::string& id) {
  return format(
      "{var qiro = %@;        var result = new qiro.maps.__SearchRouteResult__();        "
      "result.__state__ = 0;        result.__type__ = 1;        result.startPosition = %@;"
      "        result.endPosition = %@;        result.routeNumber = %d;        "
      "result.routeList = %@;    qiro.maps.__bridge__.execCallback('%@', result);}",
      {qiro, start, end, count, list, quoted(id)});
}

std::string NXMapScripts::routeFailed(const std::string& qiro, const std::string& id) {
  return format(
      "{var qiro = %@;        var result = new qiro.maps.__SearchRouteResult__();        "
      "result.__state__ = -1;        result.__type__ = 1;        result.startPosition = null;"
      "        result.endPosition = null;        result.routeNumber = 0;        "
      "result.routeList = null;        qiro.maps.__bridge__.execCallback('%@', result);}",
      {qiro, quoted(id)});
}
