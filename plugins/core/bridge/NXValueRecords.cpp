/*
 * Turns raw native storage into JSON by switching on the type encoding. Return values, forwarded
 * method arguments and block arguments each have their own switch, because the codes they accept
 * and the records they build differ. Plain values are copied out and wrapped, while objects and
 * structures are entered in the bridge's table and travel as ids. The two argument functions
 * answer nullopt for a code they don't handle, whereas returnRecord falls back to a 32-bit
 * integer.
 */
#include "plugins/core/bridge/NXValueRecords.h"

#include <cstdint>
#include <cstring>

#include "platform/foundation/NSNull.h"
#include "platform/objc/NSString.h"
#include "platform/objc/Runtime.h"
#include "plugins/core/bridge/NXInvocation.h"
#include "plugins/core/bridge/NXStruct.h"

namespace {
using Json = nlohmann::ordered_json;

// Copies the bytes instead of casting the pointer, so storage needs no particular alignment for T.
// T must be trivially copyable, and the storage must hold at least sizeof(T) bytes.
template <class T>
T read(const void* storage) {
  T value;
  std::memcpy(&value, storage, sizeof value);
  return value;
}

// The null test must come first, since a JSON string cannot be built from a null pointer.
Json textRecord(const char* text) {
  return text == nullptr ? Json::object() : NXInvocation::toJsBaseType(text);
}

// Strings cross by value and take no table entry; other objects are entered and stay there until
// removed. A null object fails the cast and becomes the empty dictionary in toJsObjectType.
Json objectRecord(NXInvocation& bridge, const Ref<NSObject>& object) {
  if (auto* text = dynamic_cast<NSString*>(object.get())) {
    return NXInvocation::toJsBaseType(text->UTF8String());
  }
  return bridge.toJsObjectType(object);
}

// Copies the result out of the invocation, so the record's object doesn't depend on that storage.
// A return type of {P=dd}, two doubles, gives a 16-byte copy that keeps this encoding. If the copy
// fails, the null structure gets an empty key and the page receives the empty dictionary.
Json structRecord(NXInvocation& bridge, NSInvocation& invocation) {
  const auto& signature = invocation.methodSignature();
  auto structure = NXStruct::structWithBytes(
      invocation.returnStorage(), signature->methodReturnLength(), signature->methodReturnType());
  std::string key = bridge.__trackObject_withKey(structure, "");
  if (key.empty()) return Json::object();
  return Json{{"type", "struct"}, {"value", key}};
}
}  // namespace

NXValueRecords::Json NXValueRecords::returnRecord(NXInvocation& bridge, NSInvocation& invocation) {
  const std::string& type = invocation.methodSignature()->methodReturnType();
  const void* result = invocation.returnStorage();
  // Structure encodings are longer than one character, so they must be picked out before the
  // length test below.
  if (type.starts_with('{')) return structRecord(bridge, invocation);
  if (type.size() != 1) return NXInvocation::toJsBaseType(read<int32_t>(result));
  switch (type[0]) {
    case '@':
    case '#':
      return objectRecord(bridge, invocation.returnedObject());
    case '*':
      return textRecord(read<const char*>(result));
    case 'B':
      // Read as a byte and compared, because loading a bool from a byte other than 0 or 1 is
      // undefined; a byte of 2 gives true.
      return NXInvocation::toJsBaseType((read<unsigned char>(result) != 0));
    case 'C':
      return NXInvocation::toJsBaseType(static_cast<unsigned short>(read<unsigned char>(result)));
    case 'S':
      return NXInvocation::toJsBaseType(read<unsigned short>(result));
    case 'c':
      return NXInvocation::toJsBaseType(read<signed char>(result));
    case 's':
      return NXInvocation::toJsBaseType(read<short>(result));
    case 'I':
      return NXInvocation::toJsBaseType(read<unsigned int>(result));
    case 'Q':
      return NXInvocation::toJsBaseType(read<unsigned long>(result));
    case 'q':
      return NXInvocation::toJsBaseType(read<long>(result));
    case 'f':
      return NXInvocation::toJsBaseType(read<float>(result));
    case 'd':
      return NXInvocation::toJsBaseType(read<double>(result));
    default:
      return NXInvocation::toJsBaseType(read<int32_t>(result));
  }
}

// Widths are the runtime's: 'l' and 'L' travel as 32-bit values.
std::optional<Json> NXValueRecords::argumentRecord(NXInvocation& bridge, char code,
                                                   const void* argument) {
  switch (code) {
    case '@':
    case '#':
      // The argument slot holds a bare object pointer; objc_retain makes a counted reference from
      // it for the table to keep. There is no string test here, so text objects are not turned
      // into text as they are in objectRecord.
      return bridge.toJsObjectType(objc_retain(read<id>(argument)));
    case '*':
      return textRecord(read<const char*>(argument));
    case 'B':
      return NXInvocation::toJsBaseType((read<unsigned char>(argument) != 0));
    case 'C':
      return NXInvocation::toJsBaseType(static_cast<int>(read<unsigned char>(argument)));
    case 'S':
      return NXInvocation::toJsBaseType(static_cast<int>(read<unsigned short>(argument)));
    case 'c':
      return NXInvocation::toJsBaseType(static_cast<int>(read<signed char>(argument)));
    case 's':
      return NXInvocation::toJsBaseType(static_cast<int>(read<short>(argument)));
    case 'i':
      return NXInvocation::toJsBaseType(read<int>(argument));
    case 'I':
      return NXInvocation::toJsBaseType(read<unsigned int>(argument));
    case 'l':
      return NXInvocation::toJsBaseType(read<int32_t>(argument));
    case 'L':
      return NXInvocation::toJsBaseType(read<uint32_t>(argument));
    case 'q':
      return NXInvocation::toJsBaseType(read<long long>(argument));
    case 'Q':
      return NXInvocation::toJsBaseType(read<unsigned long long>(argument));
    case 'd':
      return NXInvocation::toJsBaseType(read<double>(argument));
    case 'f':
      return NXInvocation::toJsBaseType(read<float>(argument));
    default:
      return std::nullopt;
  }
}

std::optional<Json> NXValueRecords::blockArgumentRecord(NXInvocation& bridge, char code,
                                                        const void* argument) {
  switch (code) {
    case '@': {
      Ref<NSObject> object = objc_retain(read<id>(argument));
      // Nil is replaced before tracking so that the class name below is read from a real object.
      // If tracking is refused, the key is empty and the value becomes JSON null.
      if (object == nullptr) object = NSNull::null();
      std::string key = bridge.__trackObject_withKey(object, "");
      return Json{{"type", "object"},
                  {"className", object_getClassName(object.get())},
                  {"value", key.empty() ? Json() : Json(key)}};
    }
    case 'B':
      return Json{{"type", "base"}, {"value", (read<unsigned char>(argument) != 0)}};
    case 'L':
      return Json{{"type", "base"}, {"value", read<unsigned long>(argument)}};
    default:
      return std::nullopt;
  }
}
