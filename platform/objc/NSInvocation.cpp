/*
 * Stores a message in one buffer laid out for libffi and sends it from there.
 * invocationWithMethodSignature() sizes the buffer and fills its address table; the setters copy
 * raw bytes into the slots, and invokeUsingIMP() hands the same table to ffi_call(). Target and
 * selector live both in members and in slots 0 and 1: invoke() looks the method up from the
 * members, while the called function receives the slots.
 */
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
  // Only the first character counts, so blocks ("@?") and classes ('#') are held like other
  // objects.
  return !plain.empty() && (plain.front() == '@' || plain.front() == '#');
}
}  // namespace

namespace {
// Slots are at least a pointer wide (libffi reads small arguments from full words) and start
// on 16 bytes, the widest alignment an argument asks for.
constexpr std::size_t kSlot = 16;
std::size_t slotLength(std::size_t size) {
  // Rounds up to a multiple of 16: sizes 1 and 8 take 16 bytes, 24 takes 32.
  return (std::max<std::size_t>(size, 8) + kSlot - 1) / kSlot * kSlot;
}
}  // namespace

Ref<NSInvocation> NSInvocation::invocationWithMethodSignature(
    const Ref<NSMethodSignature>& signature) {
  if (signature == nullptr || signature->cif() == nullptr) return nullptr;
  auto invocation = objc_new<NSInvocation>();
  invocation->signature_ = signature;
  const std::size_t count = signature->numberOfArguments();
  // The address table, rounded up to a slot, then each argument's slot, then the result's:
  // libffi widens small integral results to a full register.
  std::size_t length = slotLength((count + 1) * sizeof(void*));
  for (std::size_t i = 0; i < count; ++i) length += slotLength(signature->argumentSize(i));
  const std::size_t resultLength = std::max<std::size_t>(signature->methodReturnLength(), 16);
  length += slotLength(resultLength);
  invocation->frame_ = std::make_unique<unsigned char[]>(length);  // zero-filled
  invocation->arguments_ = count;
  invocation->resultLength_ = resultLength;
  void** table = invocation->values();
  // With two arguments the table holds three pointers, 24 bytes on a 64-bit platform, so slot 0
  // starts at offset 32. This must add up the same lengths as the sizing above, or the last slots
  // would run past the buffer.
  unsigned char* next = invocation->frame_.get() + slotLength((count + 1) * sizeof(void*));
  for (std::size_t i = 0; i < count; ++i) {
    table[i] = next;
    next += slotLength(signature->argumentSize(i));
  }
  // The extra entry locates the result for slot(arguments_); libffi reads only the first `count`
  // entries.
  table[count] = next;
  return invocation;
}

void** NSInvocation::values() const {
  return reinterpret_cast<void**>(frame_.get());
}

// Null for an invocation made without a signature (by class name): it has no frame.
unsigned char* NSInvocation::slot(std::size_t index) const {
  return frame_ ? static_cast<unsigned char*>(values()[index]) : nullptr;
}

void NSInvocation::setTarget(Ref<NSObject> target) {
  target_ = std::move(target);
  id raw = target_.get();
  // The slot gets the bare pointer, while target_ holds the reference that keeps the object alive.
  setArgument(&raw, 0);
}

void NSInvocation::setSelector(SEL sel) {
  selector_ = sel;
  setArgument(&sel, 1);
}

void NSInvocation::setArgument(const void* value, std::size_t index) {
  // Without a frame arguments_ is 0, so this test also stops memcpy() from getting a null slot.
  if (index >= arguments_ || value == nullptr) return;
  std::memcpy(slot(index), value, signature_->argumentSize(index));
  // Arguments set after retainArguments() are held as well, so the order of the two calls does not
  // matter.
  if (retained_) retainArgument(index);
}

void NSInvocation::getArgument(void* value, std::size_t index) const {
  if (index >= arguments_ || value == nullptr) return;
  std::memcpy(value, slot(index), signature_->argumentSize(index));
}

void* NSInvocation::argumentStorage(std::size_t index) {
  return index < arguments_ ? slot(index) : nullptr;
}

void NSInvocation::retainArguments() {
  if (retained_) return;
  retained_ = true;
  for (std::size_t i = 2; i < arguments_; ++i) retainArgument(i);
}

void NSInvocation::retainArgument(std::size_t index) {
  // setTarget() already holds index 0 through target_, and index 1 is a selector, not an object.
  if (index < 2 || !holdsObject(signature_->getArgumentTypeAtIndex(index))) return;
  id object = nullptr;
  std::memcpy(&object, slot(index), sizeof object);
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
  if (imp == nullptr || !frame_) return;
  unsigned char* result = slot(arguments_);
  // An invocation can be sent again, so bytes of the previous result are cleared first.
  std::fill_n(result, resultLength_, 0);
  ffi_call(signature_->cif(), FFI_FN(imp), result, values());
  if (holdsObject(signature_->methodReturnType())) {
    id object = nullptr;
    std::memcpy(&object, result, sizeof object);
    // Held at once, because the callee may return an autoreleased object and the raw pointer in
    // the buffer would not keep it alive past the pool.
    returnedObject_ = objc_retain(object);
  }
}

void NSInvocation::getReturnValue(void* value) const {
  if (value == nullptr || !frame_) return;
  // On a little-endian machine the low bytes of a widened result come first, so copying just the
  // declared length gives the value.
  std::memcpy(value, slot(arguments_), signature_->methodReturnLength());
}
