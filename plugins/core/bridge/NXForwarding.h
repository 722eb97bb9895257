#pragma once

#include <string>

#include "platform/objc/NSBlock.h"

class NXInvocation;

// Native code calling into pages: blocks a page passes as arguments, and the entry point of
// methods a page implements (`implements:`). Both read their arguments by type encoding and
// answer the page's callback through the bridge that made them, on whatever thread native
// code calls; once that bridge is gone, calls are dropped. Neither returns a value to its
// native caller: a result is zero.
class NXForwarding {
 public:
  // A block for a "block" or "@block(...)" type word. Its parameters are the word's signature
  // characters (after "@block(", without the last character) that take an argument: '@' an
  // object, 'B' a boolean, 'L' an unsigned long, '^' and its next character a pointer that is
  // not reported; other characters are ignored. Each call answers `callbackID` with status 1,
  // the array of records, and the callback kept.
  static Ref<NSBlock> blockForTypeWord(const std::string& typeWord, const std::string& callbackID,
                                       const Ref<NXInvocation>& bridge);
  // The shared entry point of forwarded methods with this encoding; null when the encoding
  // has no C calling form. Each call answers the receiving `JSImplements`'s callback id with
  // {"method": selector name, "arguments": [records]}.
  static IMP forwardingImplementation(const char* types);
};
