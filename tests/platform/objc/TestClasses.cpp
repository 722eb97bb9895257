/*
 * Registers TestAnimal and TestDog with the runtime and builds the two test protocols. The
 * selector strings, their order and the kind of each registration are what the runtime tests
 * check, so a change here changes their expected results.
 */
#include "tests/platform/objc/TestClasses.h"

// The method lists keep this order, and a test compares them name by name.
OBJC_IMPLEMENT(TestAnimal) {
  builder.method<&TestAnimal::name>("name")
      .method<&TestAnimal::setName>("setName:")
      .method<&TestAnimal::sound>("sound")
      .classMethod<&TestAnimal::population>("population")
      .classFunction<&TestAnimal::kindOf>("kind")
      .adopts("TestPet");
}

// sound is left out although TestDog overrides it: the entry inherited from TestAnimal makes a
// virtual call and reaches "woof".
OBJC_IMPLEMENT(TestDog) {
  builder.scriptVisible()
      .scriptMethod<&TestDog::charValue>("charValue")
      .method<&TestDog::boolValue>("boolValue")
      .method<&TestDog::ucharValue>("ucharValue")
      .method<&TestDog::shortValue>("shortValue")
      .method<&TestDog::ushortValue>("ushortValue")
      .method<&TestDog::intValue>("intValue")
      .method<&TestDog::uintValue>("uintValue")
      .method<&TestDog::longValue>("longValue")
      .method<&TestDog::ulongValue>("ulongValue")
      .method<&TestDog::floatValue>("floatValue")
      .method<&TestDog::doubleValue>("doubleValue")
      .method<&TestDog::cString>("cString")
      .method<&TestDog::selectorValue>("selectorValue")
      .method<&TestDog::classValue>("classValue")
      .method<&TestDog::frame>("frame")
      .method<&TestDog::friendOf>("friend")
      .action<&TestDog::add>("add:to:")
      .method<&TestDog::setFrame>("setFrame:")
      .scriptMethod<&TestDog::setFriend>("setFriend:")
      .method<&TestDog::nameOfClass>("nameOfClass:")
      .action<&TestDog::adopt>("adopt:")
      .method<&TestDog::fail>("fail")
      .method<&TestDog::failWithResult>("failWithResult");
}

namespace {
// Building a protocol is what makes it available by name; the constants only give the builders a
// place to run at start-up and aren't read. TestPet comes first because TestGuard adopts it by
// name, and variables in one file are initialised from top to bottom.
[[maybe_unused]] Protocol* const kTestPet = ProtocolBuilder("TestPet")
                                                .required("name", "@@:")
                                                .optional("sound", "@@:")
                                                .optionalClassMethod("population", "q@:")
                                                .build();
[[maybe_unused]] Protocol* const kTestGuard =
    ProtocolBuilder("TestGuard").adopts("TestPet").required("guard:", "v@:@").build();
}  // namespace
