#pragma once

#include <memory>
#include <vector>

#include "platform/objc/NSMethodSignature.h"

// A message as a value: target, selector and arguments stored by the method signature,
// sent through libffi so any registered method can be called without code of its own.
// Arguments that are never set stay zero-filled.
class NSInvocation final : public NSObject {
  OBJC_CLASS(NSInvocation, NSObject);

  // Null for a signature that cannot be called through C (see NSMethodSignature::cif).
  static Ref<NSInvocation> invocationWithMethodSignature(const Ref<NSMethodSignature>& signature);

  const Ref<NSMethodSignature>& methodSignature() const { return signature_; }
  void setTarget(Ref<NSObject> target);
  Ref<NSObject> target() const { return target_; }
  void setSelector(SEL sel);
  SEL selector() const { return selector_; }

  // Copies the argument's size in bytes from `value`; indexes 0 and 1 are target and selector.
  void setArgument(const void* value, std::size_t index);
  void getArgument(void* value, std::size_t index) const;
  // Direct access to an argument's zero-filled storage, null past the last argument.
  void* argumentStorage(std::size_t index);
  // From now on object arguments (and the target) are held strongly.
  void retainArguments();
  bool argumentsRetained() const { return retained_; }

  // Sends the message to the target; a nil target or a missing method leaves a zero result.
  void invoke();
  void invokeWithTarget(Ref<NSObject> target);
  void invokeUsingIMP(IMP imp);

  void getReturnValue(void* value) const;
  void* returnStorage() { return slot(arguments_); }
  // The object result, held strongly, for '@' and '#' results.
  Ref<NSObject> returnedObject() const { return returnedObject_; }

 private:
  void retainArgument(std::size_t index);
  // The storage of argument `index`, or of the result at index `arguments_`.
  unsigned char* slot(std::size_t index) const;
  void** values() const;

  Ref<NSMethodSignature> signature_;
  Ref<NSObject> target_;
  SEL selector_ = nullptr;
  // One buffer per invocation: libffi's table of argument addresses, then each argument's
  // slot, then the result's (see invocationWithMethodSignature).
  std::unique_ptr<unsigned char[]> frame_;
  std::size_t arguments_ = 0;
  std::size_t resultLength_ = 0;
  std::vector<Ref<NSObject>> retainedObjects_;
  Ref<NSObject> returnedObject_;
  bool retained_ = false;
};
