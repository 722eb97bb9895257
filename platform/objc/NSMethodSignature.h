#pragma once

#include <ffi.h>

#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

// The parsed form of a method encoding: return and argument types with their sizes, and
// the libffi call interface for it. Signatures are immutable and shared per encoding.
class NSMethodSignature final : public NSObject {
  OBJC_CLASS(NSMethodSignature, NSObject);

  // Null for a missing or malformed encoding.
  static Ref<NSMethodSignature> signatureWithObjCTypes(const char* types);

  const char* types() const { return types_; }
  std::size_t numberOfArguments() const { return arguments_.size(); }
  // The empty text past the last argument.
  const std::string& getArgumentTypeAtIndex(std::size_t index) const;
  std::size_t argumentSize(std::size_t index) const;
  const std::string& methodReturnType() const { return returnType_; }
  // 0 for a method without a result.
  std::size_t methodReturnLength() const { return returnLength_; }
  // Null when some type has no C calling form (unions, bit fields, arrays by value...).
  ffi_cif* cif() { return callable_ ? &cif_ : nullptr; }

 private:
  bool parse(const char* types);

  const char* types_ = nullptr;
  std::string returnType_;
  std::size_t returnLength_ = 0;
  std::vector<std::string> arguments_;
  std::vector<std::size_t> argumentSizes_;
  std::vector<ffi_type*> ffiArguments_;
  ffi_cif cif_{};
  bool callable_ = false;
};
