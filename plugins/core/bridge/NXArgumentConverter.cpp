/*
 * Fills the arguments of a native invocation from JSON descriptors sent by a page. The public
 * entry walks descriptors and parameters side by side, and the type word of each descriptor picks
 * a conversion. Conversions check the parameter's type before they write, except for "null", which
 * clears storage of whatever type. A descriptor that does not fit is dropped without an error, so
 * its argument keeps what it held. Objects and structures are looked up in the bridge by key,
 * while the other values are built from the JSON itself.
 */
#include "plugins/core/bridge/NXArgumentConverter.h"

#include <algorithm>
#include <cstring>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNull.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NumberCast.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/Runtime.h"
#include "platform/objc/TypeEncoding.h"
#include "plugins/core/bridge/NXFFIArgument.h"
#include "plugins/core/bridge/NXForwarding.h"
#include "plugins/core/bridge/NXInvocation.h"
#include "plugins/core/bridge/NXStruct.h"

namespace {
// Qualifiers such as the 'r' of const stand before the type code, so they must go before callers
// look at the first character.
std::string_view parameterType(const NSInvocation& invocation, std::size_t index) {
  return TypeEncoding::withoutQualifiers(
      invocation.methodSignature()->getArgumentTypeAtIndex(index));
}

char parameterCode(const NSInvocation& invocation, std::size_t index) {
  std::string_view type = parameterType(invocation, index);
  // The zero code equals none of the codes the callers compare with, so a parameter without a type
  // receives no object, selector or block.
  return type.empty() ? '\0' : type.front();
}

void storeObject(const Ref<NSObject>& object, NSInvocation& invocation, std::size_t index) {
  id raw = object.get();
  invocation.setArgument(&raw, index);
}

// Whether no array or object in `value` lies more than `levels` deep. Page text is bounded when
// parsed; values made natively are checked here before the recursive conversion and copy.
bool nestedWithin(const nlohmann::ordered_json& value, std::size_t levels) {
  if (!value.is_structured()) return true;
  // An empty container counts as a level too: with one level, [1] passes and [[]] does not.
  // Stopping here also bounds this function's own recursion.
  if (levels == 0) return false;
  for (const auto& element : value) {
    if (!nestedWithin(element, levels - 1)) return false;
  }
  return true;
}

// Dictionaries keep their JSON; array elements become the objects the device would hand
// over: texts, numbers, dictionaries, arrays and the null object.
Ref<NSObject> objectFromJSON(const nlohmann::ordered_json& value) {
  if (value.is_object()) return NSDictionary::dictionaryWithJSON(value);
  if (value.is_string()) return NSString::make(value.get<std::string>());
  if (value.is_boolean()) return NSNumber::numberWithBool(value.get<bool>());
  // Integers come before the general number test, which is true for them as well: 3 becomes a long
  // and 3.0 a double.
  if (value.is_number_integer()) return NSNumber::numberWithLong(nx_numberAs<long>(value));
  if (value.is_number()) return NSNumber::numberWithDouble(value.get<double>());
  if (!value.is_array()) return NSNull::null();
  std::vector<Ref<NSObject>> elements;
  for (const auto& element : value) elements.push_back(objectFromJSON(element));
  return NSArray::arrayWithObjects(std::move(elements));
}

// T alone sets how many bytes come out, so callers pick it to match the parameter's width.
template <class T>
std::vector<unsigned char> bytesOf(T value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// The rectangle descriptor fits a structure of exactly four doubles.
bool holdsRect(const NSInvocation& invocation, std::size_t index) {
  std::string_view type = parameterType(invocation, index);
  if (!type.starts_with('{') || invocation.methodSignature()->argumentSize(index) != 32) {
    return false;
  }
  // The size of 32 would also admit four 64-bit integers, so the member encodings must match too.
  // An encoding that yields no member list does not fit.
  auto members = NXFFIArgument::typeEncodingsFromStructureTypeEncoding(type);
  return members && *members == std::vector<std::string>{"d", "d", "d", "d"};
}
}  // namespace

void NXArgumentConverter::setArguments(NXInvocation& bridge, const Json& descriptors,
                                       NSInvocation& invocation) {
  if (!descriptors.is_array()) return;
  // Arguments 0 and 1 are the receiver and the selector. With two descriptors and a one-argument
  // method, min(4, 3) is 3, so only index 2 is set and the second descriptor is ignored.
  std::size_t end =
      std::min(descriptors.size() + 2, invocation.methodSignature()->numberOfArguments());
  for (std::size_t index = 2; index < end; ++index) {
    setArgument(bridge, descriptors[index - 2], invocation, index);
  }
}

void NXArgumentConverter::setArgument(NXInvocation& bridge, const Json& descriptor,
                                      NSInvocation& invocation, std::size_t index) {
  if (!descriptor.is_object()) return;
  auto type = descriptor.find("type");
  if (type == descriptor.end() || !type->is_string()) return;
  // A missing value reads as JSON null, which the conversions turn away by their own type checks.
  // Being static, it also gives the reference below something lasting to bind to.
  static const Json absent;
  auto found = descriptor.find("value");
  const Json& value = found == descriptor.end() ? absent : *found;
  // Type words match in any case, so "CGRect" and "cgrect" are the same.
  const std::string word = ASCIIText::lowercased(type->get<std::string>());
  char code = parameterCode(invocation, index);

  if (word == "jsonobject") {
    if (code != '@') return;
    // A bare string or number is dropped here. The depth test must come first, because
    // objectFromJSON recurses into nested arrays.
    if (value.is_structured() && nestedWithin(value, JSONReader::kDefaultMaxDepth)) {
      storeObject(objectFromJSON(value), invocation, index);
    }
  } else if (word == "object") {
    setObject(bridge, value, invocation, index);
  } else if (word == "@selector") {
    if (code != ':' || !value.is_string()) return;
    // A name no code has made names no method: looked up, never interned from a page.
    SEL sel = sel_lookup(value.get<std::string>());
    invocation.setArgument(&sel, index);
  } else if (word == "cgrect") {
    setRect(value, invocation, index);
  } else if (word == "string") {
    if (code == '@' && value.is_string()) {
      storeObject(NSString::make(value.get<std::string>()), invocation, index);
    }
  } else if (word == "null") {
    // Zero bytes mean nil, 0 or an empty structure alike, so only the parameter's size matters
    // here and not its type.
    if (void* storage = invocation.argumentStorage(index)) {
      std::memset(storage, 0, invocation.methodSignature()->argumentSize(index));
    }
  } else if (word == "number" || word == "boolean") {
    // setArgument is given no length, so the bytes must already have the parameter's exact width;
    // an empty result leaves the argument alone.
    auto bytes = numberBytes(value, invocation.methodSignature()->getArgumentTypeAtIndex(index));
    if (!bytes.empty()) invocation.setArgument(bytes.data(), index);
  } else if (word == "struct") {
    setStruct(bridge, value, invocation, index);
  } else if (word == "block" || word.starts_with("@block")) {
    // The block word is passed on as the page spelled it; the lowercased copy serves only for
    // matching.
    setBlock(bridge, type->get<std::string>(), value, invocation, index);
  }
}

void NXArgumentConverter::setObject(NXInvocation& bridge, const Json& value,
                                    NSInvocation& invocation, std::size_t index) {
  if (!value.is_string()) return;
  Ref<NSObject> object = bridge.objectForKey(value.get<std::string>());
  if (object == nullptr) return;
  char code = parameterCode(invocation, index);
  // A class parameter is read as a class object by the callee.
  bool fits = code == '@' || (code == '#' && dynamic_cast<ObjcClass*>(object.get()) != nullptr);
  if (fits) storeObject(object, invocation, index);
}

void NXArgumentConverter::setRect(const Json& value, NSInvocation& invocation, std::size_t index) {
  if (!value.is_object() || !holdsRect(invocation, index)) return;
  double rect[4];
  // The keys follow the memory order of the rectangle: origin x and y, then width and height.
  const char* keys[] = {"x", "y", "w", "h"};
  // A missing member counts as 0: {"x": 0.1, "w": 10} gives 0.10000000149011612, 0, 10, 0.
  for (int i = 0; i < 4; ++i) {
    auto field = value.find(keys[i]);
    // Each member travels as a single-precision float, as on the device.
    rect[i] = field == value.end() ? 0.0 : static_cast<double>(nx_numberAs<float>(*field));
  }
  invocation.setArgument(rect, index);
}

void NXArgumentConverter::setStruct(NXInvocation& bridge, const Json& value,
                                    NSInvocation& invocation, std::size_t index) {
  if (!value.is_string()) return;
  // The key may name an object of another kind; the cast then gives null, so one test covers both
  // that and a failed lookup.
  auto structure =
      std::dynamic_pointer_cast<NXStruct>(bridge.objectForKey(value.get<std::string>()));
  if (structure == nullptr) return;
  std::string_view type = parameterType(invocation, index);
  // The sizes must agree because the argument is copied straight from the structure's memory, and
  // a smaller structure would be read past its end. A structure without an encoding is accepted on
  // size alone.
  bool fits = type.starts_with('{') &&
              invocation.methodSignature()->argumentSize(index) == structure->size() &&
              (structure->encoding().empty() || structure->encoding() == type);
  if (fits) invocation.setArgument(structure->ptr(), index);
}

void NXArgumentConverter::setBlock(NXInvocation& bridge, const std::string& word, const Json& value,
                                   NSInvocation& invocation, std::size_t index) {
  if (parameterCode(invocation, index) != '@' || !value.is_string()) return;
  // The block factory takes an owning reference, so the bridge must already be held by a shared
  // pointer; shared_from_this throws otherwise.
  auto self = std::static_pointer_cast<NXInvocation>(bridge.shared_from_this());
  if (auto block = NXForwarding::blockForTypeWord(word, value.get<std::string>(), self)) {
    storeObject(block, invocation, index);
  }
}

std::vector<unsigned char> NXArgumentConverter::numberBytes(const Json& number,
                                                            const std::string& type) {
  if (type.size() != 1 || !(number.is_number() || number.is_boolean())) return {};
  // The parameter's code decides the width, not the JSON: 1 becomes two bytes for "s" and eight
  // for "d".
  switch (type[0]) {
    case 'B':
      // Compared as a double so that a fraction counts as true: 0.5 would become 0 if it were
      // first cut to an integer.
      return bytesOf<bool>(nx_numberAs<double>(number) != 0);
    case 'C':
      return bytesOf(nx_numberAs<unsigned char>(number));
    case 'c':
      return bytesOf(nx_numberAs<signed char>(number));
    case 'S':
      return bytesOf(nx_numberAs<unsigned short>(number));
    case 's':
      return bytesOf(nx_numberAs<short>(number));
    case 'I':
      return bytesOf(nx_numberAs<unsigned int>(number));
    case 'i':
      return bytesOf(nx_numberAs<int>(number));
    // 'Q' and 'q' are 64-bit codes, so these two cases rely on a platform whose long has 64 bits.
    case 'Q':
      return bytesOf(nx_numberAs<unsigned long>(number));
    case 'q':
      return bytesOf(nx_numberAs<long>(number));
    case 'f':
      return bytesOf(nx_numberAs<float>(number));
    case 'd':
      return bytesOf(nx_numberAs<double>(number));
    default:
      return {};
  }
}
