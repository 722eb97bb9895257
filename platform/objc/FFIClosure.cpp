/*
 * Builds C function pointers at run time with libffi and routes calls on them to a C++ handler.
 * make() checks that the signature is callable and hands out an object only if libffi prepared the
 * closure. Native calls then land in dispatch(), which recovers the object from the user-data
 * pointer and runs its handler.
 */
#include "platform/objc/FFIClosure.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

std::unique_ptr<FFIClosure> FFIClosure::make(const Ref<NSMethodSignature>& signature,
                                             Handler handler) {
  if (signature == nullptr || signature->cif() == nullptr || !handler) return nullptr;
  std::unique_ptr<FFIClosure> closure(new FFIClosure(signature, std::move(handler)));
  if (closure->closure_ == nullptr) return nullptr;
  return closure;
}

FFIClosure::FFIClosure(Ref<NSMethodSignature> signature, Handler handler)
    : signature_(std::move(signature)), handler_(std::move(handler)) {
  closure_ = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code_));
  if (closure_ == nullptr) return;
  // libffi keeps `this` and the cif by address, so the object must not move, and signature_ must
  // hold the cif for as long as the code pointer can be called.
  if (ffi_prep_closure_loc(closure_, signature_->cif(), &FFIClosure::dispatch, this, code_) !=
      FFI_OK) {
    ffi_closure_free(closure_);
    closure_ = nullptr;
  }
}

FFIClosure::~FFIClosure() {
  if (closure_ != nullptr) ffi_closure_free(closure_);
}

void FFIClosure::dispatch(ffi_cif* cif, void* result, void** args, void* self) {
  auto* closure = static_cast<FFIClosure*>(self);
  // The result slot is at least a register wide; clear it so an unset result reads zero.
  std::size_t width = std::max<std::size_t>(cif->rtype->size, sizeof(ffi_arg));
  if (cif->rtype != &ffi_type_void) std::memset(result, 0, width);
  // The native caller's C frames cannot take a C++ exception; it gets whatever the handler had
  // written to the result by then.
  try {
    closure->handler_(result, args, *closure->signature_);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "objc: closure handler failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "objc: closure handler failed\n");
  }
}

IMP imp_implementationWithHandler(const char* types, FFIClosure::Handler handler) {
  auto closure =
      FFIClosure::make(NSMethodSignature::signatureWithObjCTypes(types), std::move(handler));
  if (closure == nullptr) return nullptr;
  static std::mutex lock;
  // Never deleted, so static destruction at exit cannot free code that a method may still point
  // to.
  static auto* kept = new std::vector<std::unique_ptr<FFIClosure>>;
  // Read before the move below empties `closure`.
  IMP entry = closure->entry();
  std::lock_guard guard(lock);
  kept->push_back(std::move(closure));
  return entry;
}
