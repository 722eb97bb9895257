/*
 * Makes block objects by joining the encodings, building a closure for the result and storing both
 * in a new NSBlock.
 */
#include "platform/objc/NSBlock.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSBlock) {}

Ref<NSBlock> NSBlock::make(const std::string& returnType, const std::string& argumentTypes,
                           FFIClosure::Handler handler) {
  std::string encoding = returnType;
  // With "v" and "@B" this gives "v@?@B": the block is argument 0, so the handler finds the object
  // at args[1].
  encoding.append("@?").append(argumentTypes);
  // objc_callBlock() compares encodings by pointer, so the block must carry the interned one.
  const char* types = objc_internTypes(encoding);
  auto closure =
      FFIClosure::make(NSMethodSignature::signatureWithObjCTypes(types), std::move(handler));
  if (closure == nullptr) return nullptr;
  auto block = objc_new<NSBlock>();
  block->closure_ = std::move(closure);
  block->types_ = types;
  return block;
}
