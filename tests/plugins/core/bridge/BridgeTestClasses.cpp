/*
 * Registers the bridge test classes, pairing C++ members with the selector text that page calls
 * use, and holds the one receiver that is defined outside the header. A page call names an object
 * and a selector; the matching take method stores its argument in received, which a test then
 * reads natively. The value methods go the other way and return fixed results. The classes differ
 * in how they are marked and named, which lets tests tell visible, hidden and unlisted ones apart.
 */
#include "tests/plugins/core/bridge/BridgeTestClasses.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"

// The colons in a selector match the member's parameter count, as in takeInt:and: for the two ints
// of takeInt_and.
OBJC_IMPLEMENT(TestBridgeTypes) {
  builder.scriptVisible()
      .scriptMethod<&TestBridgeTypes::takeObject>("takeObject:")
      .scriptMethod<&TestBridgeTypes::takeText>("takeText:")
      .scriptMethod<&TestBridgeTypes::takeClass>("takeClass:")
      .scriptMethod<&TestBridgeTypes::takeSelector>("takeSelector:")
      .scriptMethod<&TestBridgeTypes::takeCString>("takeCString:")
      .scriptMethod<&TestBridgeTypes::takeBool>("takeBool:")
      .scriptMethod<&TestBridgeTypes::takeChar>("takeChar:")
      .scriptMethod<&TestBridgeTypes::takeUChar>("takeUChar:")
      .scriptMethod<&TestBridgeTypes::takeShort>("takeShort:")
      .scriptMethod<&TestBridgeTypes::takeUShort>("takeUShort:")
      .scriptMethod<&TestBridgeTypes::takeInt>("takeInt:")
      .scriptMethod<&TestBridgeTypes::takeUInt>("takeUInt:")
      .scriptMethod<&TestBridgeTypes::takeLong>("takeLong:")
      .scriptMethod<&TestBridgeTypes::takeULong>("takeULong:")
      .scriptMethod<&TestBridgeTypes::takeFloat>("takeFloat:")
      .scriptMethod<&TestBridgeTypes::takeDouble>("takeDouble:")
      .scriptMethod<&TestBridgeTypes::takeRect>("takeRect:")
      .scriptMethod<&TestBridgeTypes::takeQuad>("takeQuad:")
      .scriptMethod<&TestBridgeTypes::takePair>("takePair:")
      .scriptMethod<&TestBridgeTypes::takeInt_and>("takeInt:and:")
      .scriptMethod<&TestBridgeTypes::takeBlock>("takeBlock:")
      .scriptMethod<&TestBridgeTypes::takeJSON>("takeJSON:")
      .scriptMethod<&TestBridgeTypes::boolValue>("boolValue")
      .scriptMethod<&TestBridgeTypes::charValue>("charValue")
      .scriptMethod<&TestBridgeTypes::ucharValue>("ucharValue")
      .scriptMethod<&TestBridgeTypes::shortValue>("shortValue")
      .scriptMethod<&TestBridgeTypes::ushortValue>("ushortValue")
      .scriptMethod<&TestBridgeTypes::intValue>("intValue")
      .scriptMethod<&TestBridgeTypes::uintValue>("uintValue")
      .scriptMethod<&TestBridgeTypes::longValue>("longValue")
      .scriptMethod<&TestBridgeTypes::ulongValue>("ulongValue")
      .scriptMethod<&TestBridgeTypes::floatValue>("floatValue")
      .scriptMethod<&TestBridgeTypes::doubleValue>("doubleValue")
      .scriptMethod<&TestBridgeTypes::cString>("cString")
      .scriptMethod<&TestBridgeTypes::nullCString>("nullCString")
      .scriptMethod<&TestBridgeTypes::text>("text")
      .scriptMethod<&TestBridgeTypes::nothing>("nothing")
      .scriptMethod<&TestBridgeTypes::classValue>("classValue")
      .scriptMethod<&TestBridgeTypes::selectorValue>("selectorValue")
      .scriptMethod<&TestBridgeTypes::pair>("pair")
      .scriptMethod<&TestBridgeTypes::rect>("rect")
      .method<&TestBridgeTypes::nativeOnly>("nativeOnly");
}

void TestBridgeTypes::takeJSON(const Ref<NSObject>& value) {
  if (auto dictionary = std::dynamic_pointer_cast<NSDictionary>(value)) {
    received = dictionary->json();
  } else if (auto array = std::dynamic_pointer_cast<NSArray>(value)) {
    // Starting from an empty array keeps an array without elements apart from the null recorded
    // for no object.
    received = Json::array();
    // Elements are reduced to their description, so 1, "two" and null are recorded as "1", "two"
    // and "<null>".
    for (const auto& element : array->objects()) received.push_back(element->description());
  } else {
    // Null means no object arrived, while "other" marks an object that is neither a dictionary nor
    // an array.
    received = value == nullptr ? Json() : Json("other");
  }
}

// One empty C++ method serves two selectors, because only the leading underscore or dot of the
// name matters here.
OBJC_IMPLEMENT(TestBridgeHidden) {
  builder.scriptVisible()
      .scriptMethod<&TestBridgeHidden::hidden>("_hidden")
      .scriptMethod<&TestBridgeHidden::hidden>(".cxx_destruct")
      .scriptClassMethod<&TestBridgeHidden::classHidden>("_classHidden");
}

// The value show returns is its running count, so a second call on the same object answers 2.
OBJC_IMPLEMENT(UIAlertViewProbe) {
  builder.scriptVisible().scriptMethod<&UIAlertViewProbe::show>("show");
}

// Adding scriptVisible() here would defeat the class, as it would then be reachable without the
// setting.
OBJC_IMPLEMENT(TestBridgeUnlisted) {
  builder.scriptMethod<&TestBridgeUnlisted::ping>("ping")
      .scriptClassMethod<&TestBridgeUnlisted::classPing>("classPing");
}
