// Classes the bridge tests reach by name: one method per parameter and return type code.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSBlock.h"

struct TestBridgePair {
  char c;
  int i;
};
OBJC_STRUCT_TYPE(TestBridgePair, "{TestBridgePair=ci}");

// A structure of the rectangle's size under another name.
struct TestBridgeQuad {
  double a, b, c, d;
};
OBJC_STRUCT_TYPE(TestBridgeQuad, "{TestBridgeQuad=dddd}");

class TestBridgeTypes : public NSObject {
  OBJC_CLASS(TestBridgeTypes, NSObject);
  using Json = nlohmann::ordered_json;

  // What the last take...: method received; null before any.
  Json received;

  void takeObject(const Ref<NSObject>& value) {
    received = value == nullptr ? Json() : Json(object_getClassName(value.get()));
  }
  void takeText(const std::string& value) { received = value; }
  void takeClass(Class value) { received = value == nullptr ? Json() : Json(value->name()); }
  void takeSelector(SEL value) { received = value == nullptr ? Json() : Json(value->name); }
  void takeCString(const char* value) { received = value == nullptr ? Json() : Json(value); }
  void takeBool(bool value) { received = value; }
  void takeChar(char value) { received = value; }
  void takeUChar(unsigned char value) { received = value; }
  void takeShort(short value) { received = value; }
  void takeUShort(unsigned short value) { received = value; }
  void takeInt(int value) { received = value; }
  void takeUInt(unsigned int value) { received = value; }
  void takeLong(long value) { received = value; }
  void takeULong(unsigned long value) { received = value; }
  void takeFloat(float value) { received = value; }
  void takeDouble(double value) { received = value; }
  void takeRect(CGRect r) { received = Json{r.origin.x, r.origin.y, r.size.width, r.size.height}; }
  void takeQuad(TestBridgeQuad q) { received = Json{q.a, q.b, q.c, q.d}; }
  void takePair(TestBridgePair p) { received = Json{p.c, p.i}; }
  void takeInt_and(int a, int b) { received = Json{a, b}; }
  void takeBlock(const Ref<NSBlock>& block) {
    received = block == nullptr ? Json() : Json(block->types());
    block_ = block;
  }
  void takeJSON(const Ref<NSObject>& value);

  bool boolValue() const { return true; }
  char charValue() const { return -5; }
  unsigned char ucharValue() const { return 200; }
  short shortValue() const { return -300; }
  unsigned short ushortValue() const { return 60000; }
  int intValue() const { return -70000; }
  unsigned int uintValue() const { return 4000000000u; }
  long longValue() const { return -5000000000L; }
  unsigned long ulongValue() const { return 10000000000UL; }
  float floatValue() const { return 1.5f; }
  double doubleValue() const { return 2.25; }
  const char* cString() const { return "bark"; }
  const char* nullCString() const { return nullptr; }
  std::string text() const { return "hello"; }
  Ref<NSObject> nothing() const { return nullptr; }
  Class classValue() const { return TestBridgeTypes::class_(); }
  SEL selectorValue() const { return sel_registerName("takeInt:"); }
  TestBridgePair pair() const { return {'x', 7}; }
  CGRect rect() const { return {{1, 2}, {3, 4}}; }
  // Registered for native code only.
  int nativeOnly() const { return 1; }

  Ref<NSBlock> block_;
};

// Every method is private by name: `import:` lists none of them.
class TestBridgeHidden : public NSObject {
  OBJC_CLASS(TestBridgeHidden, NSObject);
  void hidden() {}
  static void classHidden() {}
};

// Named like the device's alert view: driven from the main queue on the oldest systems.
class UIAlertViewProbe : public NSObject {
  OBJC_CLASS(UIAlertViewProbe, NSObject);
  int shown = 0;
  int show() { return ++shown; }
};

// Script-visible methods on a class that is not marked itself: reachable only when the
// application's "scriptClasses" setting names it.
class TestBridgeUnlisted : public NSObject {
  OBJC_CLASS(TestBridgeUnlisted, NSObject);
  int ping() const { return 7; }
  static int classPing() { return 8; }
};
