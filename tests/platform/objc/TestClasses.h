// Small classes registered with the runtime for the object runtime's tests.
#pragma once

#include <string>

#include "platform/objc/ClassBuilder.h"

struct TestPoint {
  double x;
  double y;
};
struct TestRect {
  TestPoint origin;
  TestPoint size;
};
// The encoding is written by hand and must follow the fields: two points of two doubles each, 32
// bytes in all. A new or reordered field needs the same change here.
OBJC_STRUCT_TYPE(TestRect, "{TestRect={TestPoint=dd}{TestPoint=dd}}");

class TestAnimal : public NSObject {
  OBJC_CLASS(TestAnimal, NSObject);

  std::string name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  // Virtual, so the one entry registered on TestAnimal also serves subclasses that override it.
  virtual std::string sound() const { return "..."; }
  static long population() { return 42; }
  // Receives the class the message was sent to, which can be a subclass.
  static std::string kindOf(Class cls) { return NSStringFromClass(cls); }

  std::string name_;
};

// The integer results are picked so that a wrong width or sign shows: 200 doesn't fit a signed
// char, 60000 a signed short, 4000000000 a signed int, and -5000000000 needs more than 32 bits.
class TestDog : public TestAnimal {
  OBJC_CLASS(TestDog, TestAnimal);

  std::string sound() const override { return "woof"; }
  char charValue() const { return -5; }
  bool boolValue() const { return true; }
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
  SEL selectorValue() const { return sel_registerName("fetch:"); }
  Class classValue() const { return TestAnimal::class_(); }
  TestRect frame() const { return {{1, 2}, {3, 4}}; }
  Ref<TestAnimal> friendOf() const { return friend_; }
  double add(int a, double b) { return a + b; }
  void setFrame(TestRect frame) { frame_ = frame; }
  void setFriend(const Ref<TestAnimal>& other) { friend_ = other; }
  // Turns a null class into visible text, so a test can tell that the member ran with null.
  std::string nameOfClass(Class cls) const { return cls == nullptr ? "nil" : cls->name(); }
  // A page action: counts the calls that reached it.
  long adopt(Ref<TestAnimal> other) { return other == nullptr ? -1 : ++adoptions_; }
  // Throws so that the tests can check that an exception stops at the entry point.
  void fail() { throw std::runtime_error("bad input"); }
  int failWithResult() { throw std::runtime_error("bad input"); }

  Ref<TestAnimal> friend_;
  TestRect frame_{};
  long adoptions_ = 0;
};
