#include "tests/plugins/core/bridge/BridgeTestClasses.h"

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"

OBJC_IMPLEMENT(TestBridgeTypes) {
  builder.method<&TestBridgeTypes::takeObject>("takeObject:")
      .method<&TestBridgeTypes::takeText>("takeText:")
      .method<&TestBridgeTypes::takeClass>("takeClass:")
      .method<&TestBridgeTypes::takeSelector>("takeSelector:")
      .method<&TestBridgeTypes::takeCString>("takeCString:")
      .method<&TestBridgeTypes::takeBool>("takeBool:")
      .method<&TestBridgeTypes::takeChar>("takeChar:")
      .method<&TestBridgeTypes::takeUChar>("takeUChar:")
      .method<&TestBridgeTypes::takeShort>("takeShort:")
      .method<&TestBridgeTypes::takeUShort>("takeUShort:")
      .method<&TestBridgeTypes::takeInt>("takeInt:")
      .method<&TestBridgeTypes::takeUInt>("takeUInt:")
      .method<&TestBridgeTypes::takeLong>("takeLong:")
      .method<&TestBridgeTypes::takeULong>("takeULong:")
      .method<&TestBridgeTypes::takeFloat>("takeFloat:")
      .method<&TestBridgeTypes::takeDouble>("takeDouble:")
      .method<&TestBridgeTypes::takeRect>("takeRect:")
      .method<&TestBridgeTypes::takeQuad>("takeQuad:")
      .method<&TestBridgeTypes::takePair>("takePair:")
      .method<&TestBridgeTypes::takeInt_and>("takeInt:and:")
      .method<&TestBridgeTypes::takeBlock>("takeBlock:")
      .method<&TestBridgeTypes::takeJSON>("takeJSON:")
      .method<&TestBridgeTypes::boolValue>("boolValue")
      .method<&TestBridgeTypes::charValue>("charValue")
      .method<&TestBridgeTypes::ucharValue>("ucharValue")
      .method<&TestBridgeTypes::shortValue>("shortValue")
      .method<&TestBridgeTypes::ushortValue>("ushortValue")
      .method<&TestBridgeTypes::intValue>("intValue")
      .method<&TestBridgeTypes::uintValue>("uintValue")
      .method<&TestBridgeTypes::longValue>("longValue")
      .method<&TestBridgeTypes::ulongValue>("ulongValue")
      .method<&TestBridgeTypes::floatValue>("floatValue")
      .method<&TestBridgeTypes::doubleValue>("doubleValue")
      .method<&TestBridgeTypes::cString>("cString")
      .method<&TestBridgeTypes::nullCString>("nullCString")
      .method<&TestBridgeTypes::text>("text")
      .method<&TestBridgeTypes::nothing>("nothing")
      .method<&TestBridgeTypes::classValue>("classValue")
      .method<&TestBridgeTypes::selectorValue>("selectorValue")
      .method<&TestBridgeTypes::pair>("pair")
      .method<&TestBridgeTypes::rect>("rect");
}

void TestBridgeTypes::takeJSON(const Ref<NSObject>& value) {
  if (auto dictionary = std::dynamic_pointer_cast<NSDictionary>(value)) {
    received = dictionary->json();
  } else if (auto array = std::dynamic_pointer_cast<NSArray>(value)) {
    received = Json::array();
    for (const auto& element : array->objects()) received.push_back(element->description());
  } else {
    received = value == nullptr ? Json() : Json("other");
  }
}

OBJC_IMPLEMENT(TestBridgeHidden) {
  builder.method<&TestBridgeHidden::hidden>("_hidden")
      .method<&TestBridgeHidden::hidden>(".cxx_destruct")
      .classMethod<&TestBridgeHidden::classHidden>("_classHidden");
}

OBJC_IMPLEMENT(UIAlertViewProbe) {
  builder.method<&UIAlertViewProbe::show>("show");
}
