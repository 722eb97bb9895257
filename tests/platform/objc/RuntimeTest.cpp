/*
 * Checks the object runtime through its C functions, typed sends and raw method pointers, using
 * the small classes and protocols registered in TestClasses. A call goes from a selector to a
 * method found on the class or a superclass, then to an entry point that converts arguments and
 * runs the C++ member. The classes are shared by the whole process, so a test that changes one
 * leaves it changed: the protocol test adds a protocol to TestDog, and the category test uses a
 * class of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/NSInvocation.h"
#include "tests/platform/objc/TestClasses.h"

namespace {

// Registers the name instead of only looking it up, so a selector no class implements is still
// valid and the test reaches the method lookup.
SEL sel(const char* name) {
  return sel_registerName(name);
}

// An encoding lists the return type, then @ for the receiver and : for the selector, then the
// arguments. So add:to:, which takes an int and a double and returns a double, gives "d@:id". A
// std::string is encoded as an object, which is why name gives "@@:". The rows name and setName:
// are registered on TestAnimal only and are found through the superclass.
TEST(ObjcRuntime, DerivesEncodingsFromSignatures) {
  struct Case {
    const char* selector;
    const char* types;
  } cases[] = {
      {"charValue", "c@:"},
      {"boolValue", "B@:"},
      {"ucharValue", "C@:"},
      {"shortValue", "s@:"},
      {"ushortValue", "S@:"},
      {"intValue", "i@:"},
      {"uintValue", "I@:"},
      {"longValue", "q@:"},
      {"ulongValue", "Q@:"},
      {"floatValue", "f@:"},
      {"doubleValue", "d@:"},
      {"cString", "*@:"},
      {"selectorValue", ":@:"},
      {"classValue", "#@:"},
      {"friend", "@@:"},
      {"add:to:", "d@:id"},
      {"setName:", "v@:@"},
      {"name", "@@:"},
      {"frame", "{TestRect={TestPoint=dd}{TestPoint=dd}}@:"},
      {"setFrame:", "v@:{TestRect={TestPoint=dd}{TestPoint=dd}}"},
  };
  for (const auto& c : cases) {
    Method method = class_getInstanceMethod(TestDog::class_(), sel(c.selector));
    // A missing method has to end the test here, because the next line reads the encoding through
    // the pointer.
    ASSERT_NE(method, nullptr) << c.selector;
    EXPECT_STREQ(method_getTypeEncoding(method), c.types) << c.selector;
  }
}

// The expected order is that of the builder calls in TestAnimal's registration. Only methods
// registered on the class itself may appear, none from NSObject.
TEST(ObjcRuntime, MethodListsHoldOwnMethodsInRegistrationOrder) {
  auto methods = class_copyMethodList(TestAnimal::class_());
  std::vector<std::string> names;
  for (Method m : methods) names.push_back(sel_getName(method_getName(m)));
  EXPECT_EQ(names, (std::vector<std::string>{"name", "setName:", "sound"}));

  std::vector<std::string> classNames;
  // Class methods are stored on the metaclass, so listing them means listing the methods of the
  // class object's own class.
  for (Method m : class_copyMethodList(object_getClass(static_cast<id>(TestAnimal::class_())))) {
    classNames.push_back(sel_getName(method_getName(m)));
  }
  EXPECT_EQ(classNames, (std::vector<std::string>{"population", "kind"}));
}

TEST(ObjcRuntime, ClassesByNameInheritanceAndMetaclasses) {
  Class dog = NSClassFromString("TestDog");
  ASSERT_EQ(dog, TestDog::class_());
  EXPECT_EQ(NSStringFromClass(dog), "TestDog");
  EXPECT_EQ(class_getSuperclass(dog), TestAnimal::class_());
  EXPECT_EQ(class_getSuperclass(TestAnimal::class_()), NSObject::class_());
  EXPECT_EQ(NSClassFromString("NoSuchClass"), nullptr);

  Class meta = object_getClass(static_cast<id>(dog));
  EXPECT_TRUE(class_isMetaClass(meta));
  // Metaclasses inherit in parallel with their classes: the metaclass of TestDog has the metaclass
  // of TestAnimal as its superclass. Inherited class methods rely on this.
  EXPECT_EQ(class_getSuperclass(meta), object_getClass(static_cast<id>(TestAnimal::class_())));
  // The root metaclass inherits from the root class: class objects answer NSObject's methods.
  Class rootMeta = object_getClass(static_cast<id>(NSObject::class_()));
  EXPECT_EQ(class_getSuperclass(rootMeta), NSObject::class_());
  EXPECT_TRUE(static_cast<id>(dog)->respondsToSelector(sel("description")));

  // The object is a TestDog although it is held as an NSObject. isKindOfClass accepts a
  // superclass, while isMemberOfClass accepts the exact class only.
  auto animal = objc_msgSend<Ref<NSObject>>(dog, sel("new"));
  ASSERT_NE(animal, nullptr);
  EXPECT_TRUE(animal->isKindOfClass(TestAnimal::class_()));
  EXPECT_TRUE(animal->isMemberOfClass(dog));
  EXPECT_FALSE(animal->isMemberOfClass(TestAnimal::class_()));
  EXPECT_TRUE(animal->respondsToSelector(sel("name")));
  // population is a class method, so an instance doesn't answer it.
  EXPECT_FALSE(animal->respondsToSelector(sel("population")));
  // Sent to a class, this asks about its instances. frame is registered on TestDog, so the
  // superclass must say no.
  EXPECT_TRUE(objc_msgSend<bool>(dog, sel("instancesRespondToSelector:"), sel("frame")));
  EXPECT_FALSE(
      objc_msgSend<bool>(TestAnimal::class_(), sel("instancesRespondToSelector:"), sel("frame")));
}

// kind is registered once, on TestAnimal, and its function is handed the class that got the
// message. The same entry therefore answers "TestDog" or "TestAnimal" depending on the receiver.
TEST(ObjcRuntime, ClassMethodsAreInheritedAndReceiveTheirClass) {
  EXPECT_EQ(objc_msgSend<long>(TestDog::class_(), sel("population")), 42);
  EXPECT_EQ(objc_msgSend<std::string>(TestDog::class_(), sel("kind")), "TestDog");
  EXPECT_EQ(objc_msgSend<std::string>(TestAnimal::class_(), sel("kind")), "TestAnimal");
}

// A typed send compares the C++ types at the call with the method's signature before calling. An
// int 2 and a double 0.5 match add:to: and give 2.5; a mismatch, a nil receiver or an unknown
// selector gives the zero value of the requested type.
TEST(ObjcRuntime, TypedSendsCallOnlyMatchingSignatures) {
  auto dog = objc_new<TestDog>();
  EXPECT_EQ(objc_msgSend<double>(dog, sel("add:to:"), 2, 0.5), 2.5);
  // A long where the method takes an int: not called, zero result.
  EXPECT_EQ(objc_msgSend<double>(dog, sel("add:to:"), 2L, 0.5), 0.0);
  // The return type has to match too: the method returns 2.25, and asking for an int gives 0, not
  // a truncated 2.
  EXPECT_EQ(objc_msgSend<int>(dog, sel("doubleValue")), 0);
  EXPECT_EQ(objc_msgSend<double>(static_cast<id>(nullptr), sel("doubleValue")), 0.0);
  EXPECT_EQ(objc_msgSend<double>(dog, sel("noSuchSelector")), 0.0);

  objc_msgSend(dog, sel("setName:"), std::string("Rex"));
  EXPECT_EQ(objc_msgSend<std::string>(dog, sel("name")), "Rex");
  EXPECT_EQ(objc_msgSend<std::string>(dog, sel("sound")), "woof");  // virtual override
}

// Both members throw std::runtime_error. The first send has no expectation because an exception
// that got out would fail the test by itself; the second also shows that the caller gets a zero
// result.
TEST(ObjcRuntime, FailingMethodsAnswerZeroInsteadOfUnwinding) {
  auto dog = objc_new<TestDog>();
  objc_msgSend(dog, sel("fail"));
  EXPECT_EQ(objc_msgSend<int>(dog, sel("failWithResult")), 0);
}

// The rows cover the three ways to register a method: action sets exported, scriptMethod sets
// scriptVisible, and plain method, used for setFrame:, sets neither.
TEST(ObjcRuntime, ReachMarksOnMethodsAndClasses) {
  struct Case {
    const char* selector;
    bool exported;
    bool scriptVisible;
  };
  for (const Case& each : {Case{"add:to:", true, false}, Case{"setFrame:", false, false},
                           Case{"charValue", false, true}, Case{"setFriend:", false, true}}) {
    SCOPED_TRACE(each.selector);
    Method method = class_getInstanceMethod(TestDog::class_(), sel(each.selector));
    EXPECT_EQ(method->exported, each.exported);
    EXPECT_EQ(method->scriptVisible, each.scriptVisible);
  }
  // The class mark is not inherited either way.
  EXPECT_TRUE(TestDog::class_()->isScriptVisible());
  EXPECT_FALSE(TestAnimal::class_()->isScriptVisible());
  EXPECT_FALSE(TestDog::class_()->metaclass()->isScriptVisible());
}

// Entry points are plain C functions anyone holding the IMP can call (libffi, categories):
// a receiver or object argument of the wrong class never reaches the member.
TEST(ObjcRuntime, EntryPointsPassNilForObjectsOfTheWrongClass) {
  auto dog = objc_new<TestDog>();
  auto cat = objc_new<TestAnimal>();
  auto text = NSString::make("not an animal");
  // Finds the implementation through the receiver's class and returns it untyped. The caller must
  // cast it to the exact C signature, as a direct call has no signature check in front of it.
  auto entry = [](Ref<TestDog> receiver, const char* selector) {
    return method_getImplementation(class_getInstanceMethod(receiver->isa(), sel(selector)));
  };

  using ObjectSetter = void (*)(id, SEL, id);
  // The setter takes a TestAnimal. A TestAnimal is stored, while a string object arrives as nil,
  // and the member still runs, so the earlier friend is cleared.
  auto setFriend = reinterpret_cast<ObjectSetter>(entry(dog, "setFriend:"));
  setFriend(dog.get(), sel("setFriend:"), cat.get());
  EXPECT_EQ(dog->friend_, cat);
  setFriend(dog.get(), sel("setFriend:"), text.get());
  EXPECT_EQ(dog->friend_, nullptr);

  using ClassName = id (*)(id, SEL, id);
  // A class object passed as a plain object is accepted for a Class parameter. The string isn't a
  // class, so the member receives null and answers "nil".
  auto nameOfClass = reinterpret_cast<ClassName>(entry(dog, "nameOfClass:"));
  EXPECT_EQ(NSString::textOf(nameOfClass(dog.get(), sel("nameOfClass:"), TestDog::class_())),
            "TestDog");
  EXPECT_EQ(NSString::textOf(nameOfClass(dog.get(), sel("nameOfClass:"), text.get())), "nil");

  // A receiver of another class answers zero, like nil.
  using IntGetter = int (*)(id, SEL);
  // The cat is a TestAnimal, the superclass of TestDog, and that isn't enough: intValue belongs to
  // TestDog, so the receiver must be a TestDog.
  auto intValue = reinterpret_cast<IntGetter>(entry(dog, "intValue"));
  EXPECT_EQ(intValue(dog.get(), sel("intValue")), -70000);
  EXPECT_EQ(intValue(cat.get(), sel("intValue")), 0);
  EXPECT_EQ(intValue(text.get(), sel("intValue")), 0);
  EXPECT_EQ(intValue(nullptr, sel("intValue")), 0);
  using Getter = id (*)(id, SEL);
  // For a class method the receiver must be a class object. The subclass is accepted and reported
  // as itself; an ordinary instance gives null.
  auto kind = reinterpret_cast<Getter>(
      method_getImplementation(class_getClassMethod(TestAnimal::class_(), sel("kind"))));
  EXPECT_EQ(NSString::textOf(kind(TestDog::class_(), sel("kind"))), "TestDog");
  EXPECT_EQ(kind(text.get(), sel("kind")), nullptr);
}

// An action needs its call object: nil or an object of the wrong class answers zero and the
// member is never called.
TEST(ObjcRuntime, ActionsAreNotCalledWithoutTheirObjects) {
  auto dog = objc_new<TestDog>();
  auto cat = objc_new<TestAnimal>();
  using Adopt = long (*)(id, SEL, id);
  auto adopt = reinterpret_cast<Adopt>(
      method_getImplementation(class_getInstanceMethod(TestDog::class_(), sel("adopt:"))));
  // adopt would return -1 if it were reached with nil, so a result of 0 together with an unchanged
  // adoptions_ proves that the member didn't run.
  EXPECT_EQ(adopt(dog.get(), sel("adopt:"), nullptr), 0);
  EXPECT_EQ(adopt(dog.get(), sel("adopt:"), NSString::make("x").get()), 0);
  EXPECT_EQ(dog->adoptions_, 0);
  EXPECT_EQ(adopt(dog.get(), sel("adopt:"), cat.get()), 1);
}

// Arguments and results travel as objects here. setName: takes a std::string, so the NSString is
// converted to its text on the way in. A void method and an unknown selector both answer null.
TEST(ObjcRuntime, PerformSelectorWithObjects) {
  auto dog = objc_new<TestDog>();
  auto buddy = objc_new<TestAnimal>();
  dog->friend_ = buddy;
  EXPECT_EQ(objc_performSelector(dog.get(), sel("friend")), buddy);
  auto name = NSString::make("Max");
  EXPECT_EQ(objc_performSelector(buddy.get(), sel("setName:"), name), nullptr);
  EXPECT_EQ(buddy->name(), "Max");
  EXPECT_EQ(objc_performSelector(dog.get(), sel("noSuch:"), name), nullptr);
}

TEST(ObjcRuntime, ProtocolsDescribeMethodsAndConformance) {
  Protocol* pet = objc_getProtocol("TestPet");
  Protocol* guard = objc_getProtocol("TestGuard");
  ASSERT_NE(pet, nullptr);
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(objc_getProtocol("NoSuchProtocol"), nullptr);

  // The last two arguments choose required or optional, then instance or class method. They must
  // fit the declaration: name is required in TestPet, so asking for an optional name gives an
  // empty description.
  auto required = protocol_getMethodDescription(pet, sel("name"), true, true);
  EXPECT_EQ(required.name, sel("name"));
  EXPECT_STREQ(required.types, "@@:");
  EXPECT_EQ(protocol_getMethodDescription(pet, sel("name"), false, true).name, nullptr);
  EXPECT_STREQ(protocol_getMethodDescription(pet, sel("sound"), false, true).types, "@@:");
  EXPECT_STREQ(protocol_getMethodDescription(pet, sel("population"), false, false).types, "q@:");
  // Inherited from an adopted protocol.
  EXPECT_STREQ(protocol_getMethodDescription(guard, sel("name"), true, true).types, "@@:");
  // Conformance runs one way: TestGuard adopts TestPet, not the reverse.
  EXPECT_TRUE(protocol_conformsToProtocol(guard, pet));
  EXPECT_FALSE(protocol_conformsToProtocol(pet, guard));

  EXPECT_TRUE(class_conformsToProtocol(TestDog::class_(), pet));  // through the superclass
  EXPECT_FALSE(class_conformsToProtocol(TestDog::class_(), guard));
  // Adding returns true once and false when the class already has the protocol. The check that
  // TestDog doesn't conform has to come before this line, since the addition stays on the class.
  // The superclass isn't affected.
  EXPECT_TRUE(class_addProtocol(TestDog::class_(), guard));
  EXPECT_FALSE(class_addProtocol(TestDog::class_(), guard));
  EXPECT_TRUE(objc_new<TestDog>()->conformsToProtocol(guard));
  EXPECT_FALSE(objc_new<TestAnimal>()->conformsToProtocol(guard));
}

// Offsets follow C alignment rules. In Mixed the char is at 0; Inner, a short and a double, takes
// 16 bytes aligned to 8 and so sits at 8; the pointer follows at 24, which makes 32. The union
// Either is as large as its largest member, and the r qualifier before * doesn't change the
// pointer's size.
TEST(ObjcRuntime, StructureLayouts) {
  struct Case {
    const char* type;
    std::size_t size;
    std::size_t alignment;
  } cases[] = {
      {"{CGRect={CGPoint=dd}{CGSize=dd}}", 32, 8},
      {"{Pair=ci}", 8, 4},
      {"{Mixed=c{Inner=sd}^v}", 32, 8},
      {"[4i]", 16, 4},
      {"(Either=cd)", 8, 8},
      {"r*", 8, 8},
      {"B", 1, 1},
  };
  for (const auto& c : cases) {
    auto layout = TypeEncoding::layout(c.type);
    ASSERT_TRUE(layout.has_value()) << c.type;
    EXPECT_EQ(layout->size, c.size) << c.type;
    EXPECT_EQ(layout->alignment, c.alignment) << c.type;
  }
  // A structure without its closing brace has no layout, and neither has void, which has no size.
  EXPECT_FALSE(TypeEncoding::layout("{Broken=dd").has_value());
  EXPECT_FALSE(TypeEncoding::layout("v").has_value());
  // The digits are the frame size and argument offsets, and are dropped. A structure stays one
  // piece, and a pointer keeps the type it points to.
  EXPECT_EQ(TypeEncoding::splitMethodTypes("v24@0:8@16"),
            (std::vector<std::string>{"v", "@", ":", "@"}));
  EXPECT_EQ(TypeEncoding::splitMethodTypes("{P=dd}@:^{Q=i}"),
            (std::vector<std::string>{"{P=dd}", "@", ":", "^{Q=i}"}));
}

}  // namespace

// Exists for the category test alone, so that replacing its method leaves the answers of
// TestAnimal and TestDog as they are.
class TestCat : public TestAnimal {
  OBJC_CLASS(TestCat, TestAnimal);
  std::string sound() const override { return "meow"; }
};
// The entry inherited from TestAnimal would already reach the override through the virtual call.
// Registering sound here gives the class an entry of its own for the category to replace.
OBJC_IMPLEMENT(TestCat) {
  builder.method<&TestCat::sound>("sound");
}

namespace {
// The receiver comes in as the first parameter, which lets a free function stand in for a member.
std::string politeSound(const TestCat*) {
  return "purr";
}

// The object is created before the replacement and still gives the new answer, because a send
// looks the method up on the class at call time. The list size of 1 shows that the entry was
// replaced, not added beside the old one.
TEST(ObjcRuntime, CategoriesReplaceAClassOwnMethod) {
  auto cat = objc_new<TestCat>();
  EXPECT_EQ(objc_msgSend<std::string>(cat, sel_registerName("sound")), "meow");
  objc_addCategoryMethod<&politeSound>(TestCat::class_(), "sound");
  EXPECT_EQ(objc_msgSend<std::string>(cat, sel_registerName("sound")), "purr");
  EXPECT_EQ(objc_msgSend<std::string>(objc_new<TestAnimal>(), sel_registerName("sound")), "...");
  EXPECT_EQ(class_copyMethodList(TestCat::class_()).size(), 1u);
}

// Selectors are interned across the index's growth: names past a long string's inline room, one
// sharing a prefix with another, and the empty name each stay one selector with their text.
TEST(ObjcRuntime, SelectorsStayInternedWhileTheIndexGrows) {
  std::vector<std::string> names{"", "a", "setValue:forKey:", "setValue:forKey:extra:"};
  // With the four names above this makes 6004. When i is divisible by 3 the name has no tail, so
  // selectorNumber3 is also a prefix of selectorNumber30.
  for (int i = 0; i < 6000; ++i) {
    names.push_back("selectorNumber" + std::to_string(i) + (i % 3 ? ":withALongerTail:" : ""));
  }
  std::vector<SEL> first;
  for (const std::string& name : names) first.push_back(sel_registerName(name));
  // A second pass, after all names are in, checks that growth kept the early selectors. The name
  // is copied first so that a match must come from the text and not from the address of the same
  // buffer.
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(sel_registerName(std::string(names[i])), first[i]) << names[i];
    EXPECT_EQ(sel_lookup(names[i]), first[i]);
    EXPECT_STREQ(sel_getName(first[i]), names[i].c_str());
  }
  EXPECT_NE(first[2], first[3]);
  // Looking up doesn't register: an unknown name gives null.
  EXPECT_EQ(sel_lookup("neverRegisteredAnywhere:"), nullptr);
}

}  // namespace
