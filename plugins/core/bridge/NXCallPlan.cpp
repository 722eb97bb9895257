/*
 * Builds a reusable call plan for a method and hands out one shared pointer per method from a
 * process-wide table. forMethod looks under a shared lock first, prepares a missing signature
 * without a lock, then inserts the plan under the exclusive lock. Plans are never erased, so a
 * returned pointer stays valid.
 */
#include "plugins/core/bridge/NXCallPlan.h"

#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "platform/objc/Runtime.h"
#include "platform/objc/TypeEncoding.h"

namespace {
struct PlanTable {
  std::shared_mutex lock;
  std::unordered_map<Method, std::unique_ptr<const NXCallPlan>> plans;
};

PlanTable& table() {
  static auto* plans = new PlanTable;
  return *plans;
}
}  // namespace

NXCallPlan::NXCallPlan(Method method, Ref<NSMethodSignature> signature)
    : method_(method), signature_(std::move(signature)) {
  for (std::size_t i = 0; i < signature_->numberOfArguments(); ++i) {
    parameterTypes_.push_back(
        TypeEncoding::withoutQualifiers(signature_->getArgumentTypeAtIndex(i)));
  }
}

const NXCallPlan* NXCallPlan::forMethod(Method method) {
  if (method == nullptr) return nullptr;
  PlanTable& plans = table();
  {
    std::shared_lock read(plans.lock);
    auto found = plans.plans.find(method);
    if (found != plans.plans.end()) return found->second.get();
  }
  auto signature = NSMethodSignature::signatureWithObjCTypes(method_getTypeEncoding(method));
  if (signature == nullptr || signature->cif() == nullptr) return nullptr;
  std::unique_lock write(plans.lock);
  auto& slot = plans.plans[method];
  // Another thread may have filled the slot between the two locks. Its plan is kept, since callers
  // may already hold that pointer, and the signature built here is dropped.
  if (slot == nullptr) slot.reset(new NXCallPlan(method, std::move(signature)));
  return slot.get();
}

std::string_view NXCallPlan::parameterType(std::size_t index) const {
  return index < parameterTypes_.size() ? parameterTypes_[index] : std::string_view();
}

// Gives '\0' for an index past the last argument.
char NXCallPlan::parameterCode(std::size_t index) const {
  std::string_view type = parameterType(index);
  return type.empty() ? '\0' : type.front();
}

Ref<NSInvocation> NXCallPlan::invocation(const Ref<NSObject>& target) const {
  auto invocation = NSInvocation::invocationWithMethodSignature(signature_);
  if (invocation == nullptr) return nullptr;
  invocation->setTarget(target);
  invocation->setSelector(method_getName(method_));
  return invocation;
}
