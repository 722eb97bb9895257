#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/objc/NSInvocation.h"

class NXInvocation;

// Native values as the records pages receive: {"type": "basic", "value": v} for numbers,
// booleans and texts, object records for other objects (entered in the bridge's table),
// struct records for structures, and the empty dictionary for nothing.
class NXValueRecords {
 public:
  using Json = nlohmann::ordered_json;

  // The record of an invoked method's result, by its return type; call it only for a method
  // with a result.
  static Json returnRecord(NXInvocation& bridge, NSInvocation& invocation);
  // A forwarded method's argument (`argument` points at it, laid out as the runtime passes
  // the code); nothing for a code that is not turned into a record.
  static std::optional<Json> argumentRecord(NXInvocation& bridge, char code, const void* argument);
  // A forwarding block's argument: '@' an object record (nil as the null object), 'B' and
  // 'L' {"type": "base", ...}; nothing for other codes.
  static std::optional<Json> blockArgumentRecord(NXInvocation& bridge, char code,
                                                 const void* argument);
};
