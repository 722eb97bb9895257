/*
 * Parses method encodings into types, sizes and a libffi call interface, and shares one signature
 * per interned encoding. signatureWithObjCTypes() runs parse() only on a cache miss, under the
 * lock. An encoding that splits but holds a type libffi cannot pass still yields a signature,
 * marked as not callable.
 */
#include "platform/objc/NSMethodSignature.h"

#include <map>
#include <mutex>

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/TypeEncoding.h"

OBJC_IMPLEMENT(NSMethodSignature) {
  builder.method<&NSMethodSignature::numberOfArguments>("numberOfArguments")
      .method<&NSMethodSignature::methodReturnLength>("methodReturnLength");
}

Ref<NSMethodSignature> NSMethodSignature::signatureWithObjCTypes(const char* types) {
  if (types == nullptr || *types == '\0') return nullptr;
  static std::mutex lock;
  // Keys compare by address, not text, so lookups must use the interned pointer.
  static auto* cache = new std::map<const char*, Ref<NSMethodSignature>>;
  const char* interned = objc_internTypes(types);
  std::lock_guard guard(lock);
  auto found = cache->find(interned);
  if (found != cache->end()) return found->second;
  auto signature = objc_new<NSMethodSignature>();
  // A failed parse is not cached; the same encoding is parsed again next time.
  if (!signature->parse(interned)) return nullptr;
  cache->emplace(interned, signature);
  return signature;
}

bool NSMethodSignature::parse(const char* types) {
  auto parts = TypeEncoding::splitMethodTypes(types);
  if (parts.empty()) return false;
  // Only the pointer is kept, which is why the caller passes the interned text and not its own
  // string.
  types_ = types;
  returnType_ = parts.front();
  arguments_.assign(parts.begin() + 1, parts.end());
  auto returnLayout = TypeEncoding::layout(returnType_);
  returnLength_ = returnLayout ? returnLayout->size : 0;

  callable_ = true;
  for (const std::string& argument : arguments_) {
    auto layout = TypeEncoding::layout(argument);
    // A type without a layout still gets an entry, size 0, so that the sizes stay in step with
    // arguments_.
    argumentSizes_.push_back(layout ? layout->size : 0);
    ffi_type* type = TypeEncoding::ffiType(argument);
    if (type == nullptr || type == &ffi_type_void) callable_ = false;
    ffiArguments_.push_back(type);
  }
  ffi_type* returnFfi = TypeEncoding::ffiType(returnType_);
  if (returnFfi == nullptr) callable_ = false;
  if (callable_) {
    // cif_ keeps the address of the ffiArguments_ data, so that vector must not change after this
    // call.
    callable_ = ffi_prep_cif(&cif_, FFI_DEFAULT_ABI, static_cast<unsigned>(ffiArguments_.size()),
                             returnFfi, ffiArguments_.data()) == FFI_OK;
  }
  return true;
}

const std::string& NSMethodSignature::getArgumentTypeAtIndex(std::size_t index) const {
  static const std::string none;
  return index < arguments_.size() ? arguments_[index] : none;
}

std::size_t NSMethodSignature::argumentSize(std::size_t index) const {
  return index < argumentSizes_.size() ? argumentSizes_[index] : 0;
}
