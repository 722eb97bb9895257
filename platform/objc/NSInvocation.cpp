#include "platform/objc/NSInvocation.h"

#include <algorithm>
#include <cstring>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSInvocation) {
  builder.method<&NSInvocation::invoke>("invoke").method<&NSInvocation::retainArguments>(
      "retainArguments");
}

namespace {
bool holdsObject(const std::string& type) {
  std::string_view plain = TypeEncoding::withoutQualifiers(type);
  return !plain.empty() && (plain.front() == '@' || plain.front() == '#');
}
}  // namespace

Ref<NSInvocation> NSInvocation::invocationWithMethodSignature(
    const Ref<NSMethodSignature>& signature) {
  if (signature == nullptr || signature->cif() == nullptr) return nullptr;
  auto invocation = objc_new<NSInvocation>();
  invocation->signature_ = signature;
  for (std::size_t i = 0; i < signature->numberOfArguments(); ++i) {
    // Slots are at least a pointer wide: libffi reads small arguments from full words.
    invocation->arguments_.emplace_back(std::max<std::size_t>(signature->argumentSize(i), 8), 0);
  }
  // libffi widens small integral results to a full register.
  invocation->result_.assign(std::max<std::size_t>(signature->methodReturnLength(), 16), 0);
  return invocation;
}

void NSInvocation::setTarget(Ref<NSObject> target) {
  target_ = std::move(target);
  id raw = target_.get();
  setArgument(&raw, 0);
}

void NSInvocation::setSelector(SEL sel) {
  selector_ = sel;
  setArgument(&sel, 1);
}

void NSInvocation::setArgument(const void* value, std::size_t index) {
  if (index >= arguments_.size() || value == nullptr) return;
  std::memcpy(arguments_[index].data(), value, signature_->argumentSize(index));
  if (retained_) retainArgument(index);
}

void NSInvocation::getArgument(void* value, std::size_t index) const {
  if (index >= arguments_.size() || value == nullptr) return;
  std::memcpy(value, arguments_[index].data(), signature_->argumentSize(index));
}

void* NSInvocation::argumentStorage(std::size_t index) {
  return index < arguments_.size() ? arguments_[index].data() : nullptr;
}

void NSInvocation::retainArguments() {
  if (retained_) return;
  retained_ = true;
  for (std::size_t i = 2; i < arguments_.size(); ++i) retainArgument(i);
}

void NSInvocation::retainArgument(std::size_t index) {
  if (index < 2 || !holdsObject(signature_->getArgumentTypeAtIndex(index))) return;
  id object = nullptr;
  std::memcpy(&object, arguments_[index].data(), sizeof object);
  if (Ref<NSObject> strong = objc_retain(object)) retainedObjects_.push_back(std::move(strong));
}

void NSInvocation::invoke() {
  Method method = objc_lookUpMethod(target_.get(), selector_);
  if (method == nullptr) return;
  invokeUsingIMP(method->imp);
}

void NSInvocation::invokeWithTarget(Ref<NSObject> target) {
  setTarget(std::move(target));
  invoke();
}

void NSInvocation::invokeUsingIMP(IMP imp) {
  if (imp == nullptr) return;
  std::vector<void*> values;
  values.reserve(arguments_.size());
  for (auto& argument : arguments_) values.push_back(argument.data());
  std::fill(result_.begin(), result_.end(), 0);
  ffi_call(signature_->cif(), FFI_FN(imp), result_.data(), values.data());
  if (holdsObject(signature_->methodReturnType())) {
    id object = nullptr;
    std::memcpy(&object, result_.data(), sizeof object);
    returnedObject_ = objc_retain(object);
  }
}

void NSInvocation::getReturnValue(void* value) const {
  if (value == nullptr) return;
  std::memcpy(value, result_.data(), signature_->methodReturnLength());
}
