/*
 * Exercises calls made from type encodings at run time: invocations on objects and classes,
 * methods added to a class, and blocks. The helpers look up a method, turn its encoding into a
 * signature and bind target and selector; a test then sets arguments, invokes and copies the
 * result out. Arguments and results travel as untyped memory, so the C++ type used at each end
 * must have the size that the encoding names. Methods added to a class remain there after the
 * test, which is why classes made for this purpose receive them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/objc/AutoreleasePool.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/NSInvocation.h"
#include "tests/platform/objc/TestClasses.h"

namespace {

SEL sel(const char* name) {
  return sel_registerName(name);
}

// The signature comes from the method found on the target, so the selector must exist there.
// Target and selector are set here; the other arguments are left to the caller.
Ref<NSInvocation> invocationFor(const Ref<NSObject>& target, const char* selector) {
  auto signature = NSMethodSignature::signatureWithObjCTypes(
      method_getTypeEncoding(objc_lookUpMethod(target.get(), sel(selector))));
  auto invocation = NSInvocation::invocationWithMethodSignature(signature);
  invocation->setTarget(target);
  invocation->setSelector(sel(selector));
  return invocation;
}

// T must match the method's return type in size, because getReturnValue sees only an address.
template <class T>
T invokeAndRead(const Ref<NSObject>& target, const char* selector) {
  auto invocation = invocationFor(target, selector);
  invocation->invoke();
  T value{};
  invocation->getReturnValue(&value);
  return value;
}

TEST(ObjcInvocation, ReturnsEveryTypeCode) {
  AutoreleasePool pool;
  auto dog = objc_new<TestDog>();
  // The values are chosen to expose a wrong width or sign: 60000 does not fit a signed short,
  // 4000000000 does not fit a signed int, and -5000000000 needs more than 32 bits.
  EXPECT_EQ(invokeAndRead<char>(dog, "charValue"), -5);
  EXPECT_EQ(invokeAndRead<bool>(dog, "boolValue"), true);
  EXPECT_EQ(invokeAndRead<unsigned char>(dog, "ucharValue"), 200);
  EXPECT_EQ(invokeAndRead<short>(dog, "shortValue"), -300);
  EXPECT_EQ(invokeAndRead<unsigned short>(dog, "ushortValue"), 60000);
  EXPECT_EQ(invokeAndRead<int>(dog, "intValue"), -70000);
  EXPECT_EQ(invokeAndRead<unsigned>(dog, "uintValue"), 4000000000u);
  EXPECT_EQ(invokeAndRead<long>(dog, "longValue"), -5000000000L);
  EXPECT_EQ(invokeAndRead<unsigned long>(dog, "ulongValue"), 10000000000UL);
  EXPECT_EQ(invokeAndRead<float>(dog, "floatValue"), 1.5f);
  EXPECT_EQ(invokeAndRead<double>(dog, "doubleValue"), 2.25);
  EXPECT_STREQ(invokeAndRead<const char*>(dog, "cString"), "bark");
  EXPECT_EQ(invokeAndRead<SEL>(dog, "selectorValue"), sel("fetch:"));
  EXPECT_EQ(invokeAndRead<Class>(dog, "classValue"), TestAnimal::class_());
  // A struct returned by value. Checking a field in each half shows that more than its first part
  // was copied.
  TestRect frame = invokeAndRead<TestRect>(dog, "frame");
  EXPECT_EQ(frame.origin.y, 2);
  EXPECT_EQ(frame.size.y, 4);

  auto invocation = invocationFor(dog, "sound");
  invocation->invoke();
  // An object result is taken through returnedObject() as a reference instead of being copied out
  // as a raw pointer.
  EXPECT_EQ(NSString::textOf(invocation->returnedObject().get()), "woof");
}

TEST(ObjcInvocation, PassesArgumentsAndZeroFillsUnsetOnes) {
  auto dog = objc_new<TestDog>();
  auto invocation = invocationFor(dog, "add:to:");
  int a = 4;
  // Indexes 0 and 1 are the target and the selector, so the first written argument is number 2.
  // Number 3 is left unset on purpose.
  invocation->setArgument(&a, 2);
  invocation->invoke();
  double sum = -1;
  invocation->getReturnValue(&sum);
  EXPECT_EQ(sum, 4.0);  // the unset double reads 0

  auto setFrame = invocationFor(dog, "setFrame:");
  TestRect rect{{5, 6}, {7, 8}};
  setFrame->setArgument(&rect, 2);
  setFrame->invoke();
  EXPECT_EQ(dog->frame_.size.x, 7);
}

TEST(ObjcInvocation, ClassMethodsThroughTheClassObject) {
  // With the class object as target, the same look-up finds class methods.
  auto cls = objc_retain(static_cast<id>(TestAnimal::class_()));
  EXPECT_EQ(invokeAndRead<long>(cls, "population"), 42);
}

TEST(ObjcInvocation, RetainedArgumentsKeepObjectsAlive) {
  auto dog = objc_new<TestDog>();
  auto invocation = invocationFor(dog, "setName:");
  // Called before any argument is set, so it must also cover those set later.
  invocation->retainArguments();
  WeakRef<NSString> weak;
  {
    auto name = NSString::make("Bolt");
    weak = name;
    // setArgument takes the address of the value, here of a raw pointer that owns nothing. When
    // the block ends, the invocation alone can keep the name alive.
    id raw = name.get();
    invocation->setArgument(&raw, 2);
  }
  EXPECT_FALSE(weak.expired());
  invocation->invoke();
  EXPECT_EQ(dog->name(), "Bolt");
}

TEST(ObjcInvocation, NilTargetOrMissingMethodLeavesZero) {
  auto signature = NSMethodSignature::signatureWithObjCTypes("d@:");
  auto invocation = NSInvocation::invocationWithMethodSignature(signature);
  invocation->setSelector(sel("doubleValue"));
  // No target was set. value starts at -1, so reading 0 proves that the result was really written.
  invocation->invoke();
  double value = -1;
  invocation->getReturnValue(&value);
  EXPECT_EQ(value, 0.0);
  // The struct is never closed, so there is no signature. The union in the next check must also
  // end in null, whichever of the two calls turns it down.
  EXPECT_EQ(NSMethodSignature::signatureWithObjCTypes("{Broken"), nullptr);
  EXPECT_EQ(NSInvocation::invocationWithMethodSignature(
                NSMethodSignature::signatureWithObjCTypes("v@:(U=id)")),
            nullptr);
}

// Methods are added to this class during the tests, so the shared test classes keep their own set.
class TestRecorder : public NSObject {
  OBJC_CLASS(TestRecorder, NSObject);
};
OBJC_IMPLEMENT(TestRecorder) {}

// Has no methods of its own and shows whether additions to the parent are seen through
// inheritance.
class TestRecorderChild : public TestRecorder {
  OBJC_CLASS(TestRecorderChild, TestRecorder);
};
OBJC_IMPLEMENT(TestRecorderChild) {}

TEST(ObjcInvocation, MethodsAddedAtRunTimeReceiveAnyEncodingThroughClosures) {
  struct Received {
    id object = nullptr;
    bool flag = false;
    unsigned int word = 0;
    long long big = 0;
    double real = 0;
  } received;
  // The result comes first, then target and selector, then the five written arguments. L is 32
  // bits wide here, so it pairs with unsigned int, while q is 64 bits.
  const char* types = "q@:@BLqd";
  // Each entry of args points to one argument, with the written ones starting at 2. The handler
  // refers to a local of this test, so the method must not be called after it ends.
  IMP imp =
      imp_implementationWithHandler(types, [&](void* result, void** args, NSMethodSignature&) {
        std::memcpy(&received.object, args[2], sizeof(id));
        std::memcpy(&received.flag, args[3], sizeof(bool));
        std::memcpy(&received.word, args[4], sizeof(unsigned int));
        std::memcpy(&received.big, args[5], sizeof(long long));
        std::memcpy(&received.real, args[6], sizeof(double));
        long long answer = 99;
        std::memcpy(result, &answer, sizeof answer);
      });
  ASSERT_NE(imp, nullptr);
  ASSERT_TRUE(
      class_addMethod(TestRecorder::class_(), sel("record:flag:word:big:real:"), imp, types));
  // Adding the same selector again is refused and does not replace the first method.
  EXPECT_FALSE(
      class_addMethod(TestRecorder::class_(), sel("record:flag:word:big:real:"), imp, types));

  auto recorder = objc_new<TestRecorder>();
  auto invocation = invocationFor(recorder, "record:flag:word:big:real:");
  id object = recorder.get();
  bool flag = true;
  // All 32 bits set here, and a negative number beyond 32 bits next, show that neither is cut
  // short or given a wrong sign.
  unsigned int word = 0xFFFFFFFFu;
  long long big = -(1LL << 40);
  double real = 0.125;
  invocation->setArgument(&object, 2);
  invocation->setArgument(&flag, 3);
  invocation->setArgument(&word, 4);
  invocation->setArgument(&big, 5);
  invocation->setArgument(&real, 6);
  invocation->invoke();
  long long answer = 0;
  invocation->getReturnValue(&answer);

  EXPECT_EQ(answer, 99);
  EXPECT_EQ(received.object, recorder.get());
  EXPECT_TRUE(received.flag);
  EXPECT_EQ(received.word, 0xFFFFFFFFu);
  EXPECT_EQ(received.big, -(1LL << 40));
  EXPECT_EQ(received.real, 0.125);
}

TEST(ObjcInvocation, AddingAMethodReachesSubclassesThatCachedItsAbsence) {
  auto child = objc_new<TestRecorderChild>();
  // This first question must come before the method is added: it gives the runtime the chance to
  // remember that the child lacks it. An answer kept from here would make the last check fail.
  EXPECT_FALSE(child->respondsToSelector(sel("wagTail")));
  IMP imp = imp_implementationWithHandler("v@:", [](void*, void**, NSMethodSignature&) {});
  ASSERT_TRUE(class_addMethod(TestRecorder::class_(), sel("wagTail"), imp, "v@:"));
  EXPECT_TRUE(child->respondsToSelector(sel("wagTail")));
}

TEST(ObjcInvocation, BlocksForwardTheirArguments) {
  std::vector<std::string> calls;
  // The block itself is inserted as the first argument, shown as @? in the full encoding, so the
  // caller's arguments start at args[1] and there is no selector.
  auto block = NSBlock::make("v", "@B", [&](void*, void** args, NSMethodSignature&) {
    id object = *static_cast<id*>(args[1]);
    bool flag = *static_cast<bool*>(args[2]);
    calls.push_back(NSString::textOf(object) + (flag ? ":yes" : ":no"));
  });
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->types(), "v@?@B");
  objc_callBlock(block, NSString::make("a"), true);
  objc_callBlock(block, NSString::make("b"), false);
  objc_callBlock(block, 3);  // wrong signature: not called
  EXPECT_EQ(calls, (std::vector<std::string>{"a:yes", "b:no"}));
}

}  // namespace
