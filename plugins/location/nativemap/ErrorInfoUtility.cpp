/*
 * Turns a numeric search error code into a localized sentence for the page. The English texts
 * serve as keys for the developer localizer, and the localized results are kept in a map built
 * once. errorDescriptionWithCode looks the code up there, then puts the text and the documentation
 * address into a localized sentence through fill.
 */
#include "plugins/location/nativemap/ErrorInfoUtility.h"

#include <utility>
#include <vector>

#include "host/ZVLocalizable.h"

namespace {
const std::vector<std::pair<long, const char*>>& englishTexts() {
  // Allocated once and never freed, so the reference stays valid even while other statics are
  // destroyed at exit.
  static const auto* texts = new std::vector<std::pair<long, const char*>>{
      {1000, "No Error"},
      {1004, "The number of visits exceeded the daily number of visits"},
      {1005, "Users visit too frequently"},
      {1010, "IP requests exceeded limit"},
      {1011, "The HTTPS request is not supported"},
      {1100, "Request service response error"},
      {1101, "Abnormal data returned by engine"},
      {1102, "Server request link timeout"},
      {1103, "Read service result timeout"},
      {1200, "The requested parameter is illegal"},
      {1201, "Missing required parameter"},
      {1202, "The requested agreement is illegal"},
      {1203, "Other server unknown error"},
      {1800, "Client unknown error, service return result is empty or other error"},
      {1801, "Protocol parsing error, usually the returned result cannot be parsed"},
      {1802, "connection timed out"},
      {1803, "URL exception"},
      {1804, "host not found"},
      {1805, "Server connection failed"},
      {1806, "Abnormal connection, usually without network"},
      {1807, "Connection cancelled"},
      {2000, "The format of table ID is incorrect"},
      {2001, "ID does not exist"},
      {2002, "The server is under maintenance"},
      {2100, "No information was found for the corresponding userid"},
      {3000,
       "Planning points (including starting point, terminal point and passing point) are not "
       "within the scope of China"},
      {3001,
       "No roads can be found near planning points (including starting point, terminal point "
       "and passing point)"},
      {3002, "Route calculation failure is usually caused by road connectivity"},
      {3003, "The distance between the starting point and the ending point is too long"},
      {4001, "Short string request failed"},
  };
  return *texts;
}

// Fills each "%@" of the localized format in turn; a translation with fewer leaves the rest
// out rather than reading past its arguments.
std::string fill(const std::string& format, const std::vector<std::string>& values) {
  std::string text;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // At the last character compare sees just one character, so a lone trailing "%" does not match
    // and is copied as text. Inserted values are not scanned again, so a "%@" inside one stays as
    // it is.
    if (format.compare(i, 2, "%@") == 0) {
      // Values are used in order: "A:%@ B:%@" with {"x", "y"} gives "A:x B:y". Extra values are
      // ignored.
      if (next < values.size()) text += values[next++];
      // Steps over the "@"; the loop's own increment steps over the "%".
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}
}  // namespace

const std::map<long, std::string>& ErrorInfoUtility::errorInfoMapping() {
  static const auto* mapping = [] {
    auto* built = new std::map<long, std::string>;
    // The texts are localized once here, so a later change of language does not reach them, while
    // the surrounding sentence is looked up again on each call.
    for (const auto& [code, text] : englishTexts())
      built->emplace(code, ZVLocalizable::devLocalizedStringForKey(text));
    return built;
  }();
  return *mapping;
}

std::string ErrorInfoUtility::errorDescriptionWithCode(long code) {
  auto found = errorInfoMapping().find(code);
  const std::string text = found != errorInfoMapping().end() ? found->second : "Unknown error";
  // The order of the values matters: the first "%@" takes the text and the second the address, so
  // a translation has to keep them in that order.
  return fill(
      ZVLocalizable::devLocalizedStringForKey("Error message:%@. Visit [%@] for more information."),
      {text, kErrorCodeDocumentation});
}
