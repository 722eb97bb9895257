// Every page action of every class this executable registers (the shell, the host and the
// core modules), called the way the script bridge calls methods (libffi, by its encoding)
// with no call object and with an array where the call object goes: nothing answers and
// nothing crashes.
#include <gtest/gtest.h>

#include "host/MVRPluginDispatcher.h"
#include "host/NXPlugin.h"
#include "platform/foundation/NSArray.h"
#include "platform/objc/AutoreleasePool.h"
#include "platform/objc/NSInvocation.h"
#include "platform/objc/Runtime.h"
#include "tests/harness/TestApp.h"

namespace {
using Json = nlohmann::ordered_json;

bool isPlugin(Class cls) {
  for (Class each = cls; each != nullptr; each = each->superclass()) {
    if (each == NXPlugin::class_()) return true;
  }
  return false;
}

std::vector<Method> actionsOf(Class cls) {
  std::vector<Method> actions;
  for (Method method : class_copyMethodList(cls)) {
    if (method->exported) actions.push_back(method);
  }
  return actions;
}

// A plugin as the host makes it for a frame; any other class plainly initialised.
Ref<NSObject> receiverFor(TestApp& app, Class cls) {
  if (!isPlugin(cls)) {
    Ref<NSObject> object = class_createInstance(cls);
    return object == nullptr ? nullptr : object->init();
  }
  return MVRPluginDispatcher::pluginFor(app.frame(), cls->name());
}

// Calls the action with `argument` in its call object's place; answers whether it returned
// an object.
bool callWith(const Ref<NSObject>& receiver, Method action, const Ref<NSObject>& argument) {
  AutoreleasePool pool;
  auto signature = NSMethodSignature::signatureWithObjCTypes(method_getTypeEncoding(action));
  auto invocation = NSInvocation::invocationWithMethodSignature(signature);
  if (invocation == nullptr) return false;
  invocation->setTarget(receiver);
  invocation->setSelector(method_getName(action));
  invocation->retainArguments();
  id raw = argument.get();
  for (std::size_t i = 2; i < signature->numberOfArguments(); ++i) invocation->setArgument(&raw, i);
  invocation->invoke();
  return invocation->returnedObject() != nullptr;
}
}  // namespace

TEST(PageActions, AnswerNothingWithoutTheirCallObject) {
  Json features = Json::object();
  for (Class cls : objc_copyClassList()) {
    if (isPlugin(cls)) features[cls->name()] = cls->name();
  }
  TestApp app(features);
  auto notACallObject = NSArray::arrayWithObjects({NSString::make("cb")});

  std::vector<std::pair<Ref<NSObject>, std::vector<Method>>> receivers;
  for (Class cls : objc_copyClassList()) {
    auto own = actionsOf(cls);
    if (own.empty()) continue;
    Ref<NSObject> receiver = receiverFor(app, cls);
    ASSERT_NE(receiver, nullptr) << cls->name();
    receivers.emplace_back(receiver, std::move(own));
  }
  app.runUntilIdle();
  const Json before = app.transcript();

  std::size_t actions = 0;
  for (const auto& [receiver, own] : receivers) {
    for (Method action : own) {
      SCOPED_TRACE(receiver->isa()->name() + "." + NSStringFromSelector(method_getName(action)));
      EXPECT_FALSE(callWith(receiver, action, nullptr));
      EXPECT_FALSE(callWith(receiver, action, notACallObject));
      ++actions;
    }
  }
  app.runUntilIdle();
  EXPECT_EQ(app.transcript(), before);
  // The shell, the storage, file, log, network, navigator and bridge modules at least.
  EXPECT_GE(receivers.size(), 8u);
  EXPECT_GE(actions, 90u);
}
