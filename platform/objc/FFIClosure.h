#pragma once

#include <functional>
#include <memory>

#include "platform/objc/NSMethodSignature.h"

// A C entry point made at run time for any method encoding: native code calls it like any
// other function and the handler receives the raw arguments (args[i] points at argument i)
// and the zero-filled result storage, both laid out by the signature.
class FFIClosure {
 public:
  using Handler = std::function<void(void* result, void** args, NSMethodSignature& signature)>;

  // Null when the encoding cannot be called through C.
  static std::unique_ptr<FFIClosure> make(const Ref<NSMethodSignature>& signature, Handler handler);
  ~FFIClosure();
  FFIClosure(const FFIClosure&) = delete;
  FFIClosure& operator=(const FFIClosure&) = delete;

  IMP entry() const { return reinterpret_cast<IMP>(code_); }

 private:
  FFIClosure(Ref<NSMethodSignature> signature, Handler handler);
  static void dispatch(ffi_cif* cif, void* result, void** args, void* self);

  Ref<NSMethodSignature> signature_;
  Handler handler_;
  ffi_closure* closure_ = nullptr;
  void* code_ = nullptr;
};

// An entry point for a method added at run time; it lives for the life of the process, as
// methods do. Null when the encoding cannot be called through C.
IMP imp_implementationWithHandler(const char* types, FFIClosure::Handler handler);
