#pragma once

#include <memory>
#include <string>

#include "platform/objc/FFIClosure.h"
#include "platform/objc/ObjcTypes.h"

// A block object: a C entry point that receives the block itself first, then its
// arguments, and forwards them to a C++ handler. Native code calls `invoke()`.
class NSBlock final : public NSObject {
  OBJC_CLASS(NSBlock, NSObject);

  // `returnType` and `argumentTypes` are encodings ("v", "@B"); null when not callable.
  static Ref<NSBlock> make(const std::string& returnType, const std::string& argumentTypes,
                           FFIClosure::Handler handler);

  IMP invoke() const { return closure_ ? closure_->entry() : nullptr; }
  // The full encoding: result, the block ("@?"), then the arguments.
  const char* types() const { return types_; }

 private:
  std::unique_ptr<FFIClosure> closure_;
  const char* types_ = nullptr;
};

// Calls a block with C++ arguments; nothing happens (zero result) when the block is null
// or its encoding differs from the call's.
template <class R = void, class... A>
R objc_callBlock(const Ref<NSBlock>& block, const A&... args) {
  static const char* const types = objc_callTypes<R, A...>("@?");
  if (block == nullptr || block->types() != types || block->invoke() == nullptr) return R();
  using Entry = typename ObjcTypeOf<R>::Abi (*)(id, typename ObjcTypeOf<A>::Abi...);
  auto entry = reinterpret_cast<Entry>(block->invoke());
  if constexpr (std::is_void_v<R>) {
    entry(block.get(), ObjcTypeOf<A>::argToAbi(args)...);
  } else {
    return ObjcTypeOf<R>::resultFromAbi(entry(block.get(), ObjcTypeOf<A>::argToAbi(args)...));
  }
}
