/*
 * Calls a method through an invocation built from the signature it was registered with, so the
 * result is read at its declared width. send has invocationFor check the method's shape, then
 * fills in the arguments, invokes it and returns its number and object. A null receiver, a missing
 * method or a mismatched shape gives an Answer with sent false, and nothing is called.
 */
#include "platform/uikit/UIMessage.h"

#include <cstdint>
#include <cstring>

#include "platform/objc/NSInvocation.h"
#include "platform/objc/Runtime.h"
#include "platform/objc/TypeEncoding.h"

namespace {

bool isObjectType(const std::string& type) {
  std::string_view plain = TypeEncoding::withoutQualifiers(type);
  // Blocks are encoded as "@?", so they pass as well.
  return !plain.empty() && plain.front() == '@';
}

Ref<NSInvocation> invocationFor(id receiver, SEL sel, std::size_t count) {
  Method method = objc_lookUpMethod(receiver, sel);
  if (method == nullptr) return nullptr;
  auto signature = NSMethodSignature::signatureWithObjCTypes(method_getTypeEncoding(method));
  // The receiver and selector count as arguments, so a message with two objects needs a signature
  // of four.
  if (signature == nullptr || signature->numberOfArguments() != count + 2) return nullptr;
  for (std::size_t i = 2; i < signature->numberOfArguments(); ++i) {
    if (!isObjectType(signature->getArgumentTypeAtIndex(i))) return nullptr;
  }
  return NSInvocation::invocationWithMethodSignature(signature);
}

template <class T>
long long read(const NSInvocation& invocation) {
  // T must be as wide as the declared result, because getReturnValue writes the whole result into
  // this variable.
  T value{};
  invocation.getReturnValue(&value);
  return static_cast<long long>(value);
}

long long numberResult(const NSInvocation& invocation) {
  std::string_view type =
      TypeEncoding::withoutQualifiers(invocation.methodSignature()->methodReturnType());
  // An empty type is treated as void. Void, object and floating-point results all reach the
  // default and give 0.
  switch (type.empty() ? 'v' : type.front()) {
    case 'B':
    case 'C':
      return read<std::uint8_t>(invocation);
    case 'c':
      return read<std::int8_t>(invocation);
    case 's':
      return read<std::int16_t>(invocation);
    case 'S':
      return read<std::uint16_t>(invocation);
    // 'l' and 'L' are 32-bit in encodings whatever the platform's long.
    case 'i':
    case 'l':
      return read<std::int32_t>(invocation);
    case 'I':
    case 'L':
      return read<std::uint32_t>(invocation);
    case 'q':
    // An unsigned value above the signed 64-bit maximum comes out negative.
    case 'Q':
      return read<std::int64_t>(invocation);
    default:
      return 0;
  }
}

}  // namespace

UIMessage::Answer UIMessage::send(id receiver, const char* selector,
                                  std::initializer_list<id> arguments) {
  if (receiver == nullptr) return {};
  SEL sel = sel_registerName(selector);
  Ref<NSInvocation> invocation = invocationFor(receiver, sel, arguments.size());
  if (invocation == nullptr) return {};
  // The invocation gets a retained receiver, so the method may drop other references to it during
  // the call.
  invocation->setTarget(objc_retain(receiver));
  invocation->setSelector(sel);
  // Slots 0 and 1 belong to the target and selector set above.
  std::size_t index = 2;
  for (id argument : arguments) invocation->setArgument(&argument, index++);
  invocation->invoke();
  return {true, numberResult(*invocation), invocation->returnedObject()};
}
