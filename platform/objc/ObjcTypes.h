// Derives Objective-C type encodings from C++ types, and converts between the C++ types
// that members use and the plain C types that method entry points carry (ABI types).
#pragma once

#include <string>
#include <type_traits>

#include "platform/objc/AutoreleasePool.h"
#include "platform/objc/NSObject.h"
#include "platform/objc/NSString.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/TypeEncoding.h"

// Scalars, C strings, selectors and classes are their own ABI type.
template <class T, class Enable = void>
struct ObjcType;

template <class T>
struct ObjcPlainType {
  using Abi = T;
  static Abi argToAbi(T value) { return value; }
  static T argFromAbi(Abi value) { return value; }
  static Abi resultToAbi(T value) { return value; }
  static T resultFromAbi(Abi value) { return value; }
};

#define OBJC_PLAIN_TYPE(Type, Code)                \
  template <>                                      \
  struct ObjcType<Type> : ObjcPlainType<Type> {    \
    static std::string encoding() { return Code; } \
  }

OBJC_PLAIN_TYPE(bool, "B");
OBJC_PLAIN_TYPE(char, "c");
OBJC_PLAIN_TYPE(signed char, "c");
OBJC_PLAIN_TYPE(unsigned char, "C");
OBJC_PLAIN_TYPE(short, "s");
OBJC_PLAIN_TYPE(unsigned short, "S");
OBJC_PLAIN_TYPE(int, "i");
OBJC_PLAIN_TYPE(unsigned int, "I");
// LP64: long and long long are both 64-bit, encoded as on the device.
OBJC_PLAIN_TYPE(long, "q");
OBJC_PLAIN_TYPE(unsigned long, "Q");
OBJC_PLAIN_TYPE(long long, "q");
OBJC_PLAIN_TYPE(unsigned long long, "Q");
OBJC_PLAIN_TYPE(float, "f");
OBJC_PLAIN_TYPE(double, "d");
OBJC_PLAIN_TYPE(const char*, "*");
OBJC_PLAIN_TYPE(char*, "*");
OBJC_PLAIN_TYPE(SEL, ":");
OBJC_PLAIN_TYPE(id, "@");
OBJC_PLAIN_TYPE(void*, "^v");
OBJC_PLAIN_TYPE(const void*, "^v");

// A class travels as an object; an object that is not a class object arrives as nil.
template <>
struct ObjcType<Class> {
  using Abi = id;
  static std::string encoding() { return "#"; }
  static Abi argToAbi(Class value) { return value; }
  static Class argFromAbi(Abi value) { return dynamic_cast<Class>(value); }
  static Abi resultToAbi(Class value) { return value; }
  static Class resultFromAbi(Abi value) { return dynamic_cast<Class>(value); }
};

// A structure passed by value: declare its encoding once, next to the type.
//   OBJC_STRUCT_TYPE(CGRect, "{CGRect={CGPoint=dd}{CGSize=dd}}");
#define OBJC_STRUCT_TYPE(Type, Encoding)               \
  template <>                                          \
  struct ObjcType<Type> : ObjcPlainType<Type> {        \
    static_assert(std::is_trivially_copyable_v<Type>); \
    static std::string encoding() { return Encoding; } \
  }

template <>
struct ObjcType<void> {
  using Abi = void;
  static std::string encoding() { return "v"; }
};

// Strong references travel as plain ids. A result is parked in the autorelease pool so it
// outlives the entry point that returned it; an argument is kept alive by its caller. An
// object of another class than the parameter's arrives as nil.
template <class U>
struct ObjcType<Ref<U>, std::enable_if_t<std::is_base_of_v<NSObject, U>>> {
  using Abi = id;
  static std::string encoding() { return "@"; }
  static Abi argToAbi(const Ref<U>& value) { return value.get(); }
  static Ref<U> argFromAbi(Abi value) { return objc_retain<U>(value); }
  static Abi resultToAbi(Ref<U> value) { return objc_autorelease(std::move(value)); }
  static Ref<U> resultFromAbi(Abi value) { return objc_retain<U>(value); }
};

// Texts cross as NSString objects; a missing or non-text object reads as the empty text.
template <>
struct ObjcType<std::string> {
  using Abi = id;
  static std::string encoding() { return "@"; }
  static Abi argToAbi(const std::string& value) { return objc_autorelease(NSString::make(value)); }
  static std::string argFromAbi(Abi value) { return NSString::textOf(value); }
  static Abi resultToAbi(const std::string& value) { return argToAbi(value); }
  static std::string resultFromAbi(Abi value) { return NSString::textOf(value); }
};

template <class T>
using ObjcTypeOf = ObjcType<std::remove_cvref_t<T>>;

// The encoding of a call R (receiver, middle, A...) with the receiver's and selector's (or
// block's) codes in `middle`, interned.
template <class R, class... A>
const char* objc_callTypes(const char* middle) {
  std::string text = ObjcTypeOf<R>::encoding();
  text.append(middle);
  (text.append(ObjcTypeOf<A>::encoding()), ...);
  return objc_internTypes(text);
}

// The encoding of a method R (self, _cmd, A...), interned once per signature.
template <class R, class... A>
const char* objc_methodTypes() {
  static const char* const types = objc_callTypes<R, A...>("@:");
  return types;
}
