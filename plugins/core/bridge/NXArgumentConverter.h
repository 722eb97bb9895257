#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/objc/NSInvocation.h"

class NXInvocation;

// Turns the argument descriptors a page sends ({"type": word, "value": v}) into the
// arguments of an invocation, by the parameter types of its signature. A descriptor whose
// value does not fit its parameter leaves that argument zeroed: objects, texts and JSON go
// only into object parameters ('@', or '#' for a class), selectors only into ':', and
// structures only into a structure parameter of their size and encoding.
class NXArgumentConverter {
 public:
  using Json = nlohmann::ordered_json;

  // Descriptor i sets argument i + 2; extra descriptors are ignored. The invocation should
  // retain its arguments first: objects made here are kept alive only by it.
  static void setArguments(NXInvocation& bridge, const Json& descriptors, NSInvocation& invocation);
  // The bytes of a number or boolean at the width of a one-character code ("B", "C", "c",
  // "S", "s", "I", "i", "Q", "q", "f", "d"); empty for any other encoding or value.
  static std::vector<unsigned char> numberBytes(const Json& number, const std::string& type);

 private:
  static void setArgument(NXInvocation& bridge, const Json& descriptor, NSInvocation& invocation,
                          std::size_t index);
  static void setObject(NXInvocation& bridge, const Json& value, NSInvocation& invocation,
                        std::size_t index);
  static void setRect(const Json& value, NSInvocation& invocation, std::size_t index);
  static void setStruct(NXInvocation& bridge, const Json& value, NSInvocation& invocation,
                        std::size_t index);
  static void setBlock(NXInvocation& bridge, const std::string& word, const Json& value,
                       NSInvocation& invocation, std::size_t index);
};
