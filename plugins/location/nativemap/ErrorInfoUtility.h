#pragma once

#include <map>
#include <string>

// English texts for the search service's error codes, and the description a failed search
// hands the page: the text and where the vendor documents the code.
class ErrorInfoUtility {
 public:
  // Where the vendor documents its error codes (https: the page follows it out of the app).
  static constexpr const char* kErrorCodeDocumentation =
      "https://lbs.amap.com/api/ios-sdk/guide/map-tool/errorcode/";

  // Built on first use, each text passed through the developer localizer; kept for the
  // process's life.
  static const std::map<long, std::string>& errorInfoMapping();
  // "Error message:TEXT. Visit [ADDRESS] for more information.", localized; a code the table
  // lacks reads "Unknown error".
  static std::string errorDescriptionWithCode(long code);
};
