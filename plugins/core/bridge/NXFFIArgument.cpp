/*
 * Holds one typed value in heap memory laid out for libffi, converting script values into the
 * bytes that a type code calls for. Setting a type allocates zeroed storage, fromValue then fills
 * it through one static conversion routine, and storage() and ffi_type() give libffi the address
 * and the type. A value offered before a type is set is refused, because there is no memory for it
 * yet. Objects are stored as bare pointers, so the slot keeps a reference beside them until
 * cleanUp. The static helpers measure and flatten structure encodings from the same table of
 * codes.
 */
#include "plugins/core/bridge/NXFFIArgument.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/NumberCast.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/TypeEncoding.h"

OBJC_IMPLEMENT(NXFFIArgument) {
  builder.method<&NXFFIArgument::allocateStorage>("allocateStorage")
      .method<&NXFFIArgument::cleanUp>("cleanUp");
}

namespace {
struct SlotType {
  long size;
  long alignment;
  ffi_type* ffi;
};

std::optional<SlotType> slotType(char code) {
  switch (code) {
    case '@':
    case '#':
    case ':':
    case '*':
    case '^':
      return SlotType{8, 8, &ffi_type_pointer};
    case 'c':
    case 'B':
      return SlotType{1, 1, &ffi_type_sint8};
    case 'C':
      return SlotType{1, 1, &ffi_type_uint8};
    case 's':
      return SlotType{2, 2, &ffi_type_sint16};
    case 'S':
      return SlotType{2, 2, &ffi_type_uint16};
    case 'i':
      return SlotType{4, 4, &ffi_type_sint32};
    case 'I':
      return SlotType{4, 4, &ffi_type_uint32};
    case 'l':
      return SlotType{8, 8, &ffi_type_sint32};
    case 'L':
      return SlotType{8, 8, &ffi_type_uint32};
    case 'q':
      return SlotType{8, 8, &ffi_type_sint64};
    case 'Q':
      return SlotType{8, 8, &ffi_type_uint64};
    case 'f':
      return SlotType{4, 4, &ffi_type_float};
    case 'd':
      return SlotType{8, 8, &ffi_type_double};
    // Size 1 keeps a void slot from looking like the size 0 that means failure, and alignment -1
    // tells the layout helpers to leave the position as it is.
    case 'v':
      return SlotType{1, -1, &ffi_type_void};
    default:
      return std::nullopt;
  }
}

template <class T>
bool put(void* storage, T value) {
  // Writes sizeof(T) bytes, so T must fit the storage given; memcpy also works where the address
  // is not aligned for T.
  std::memcpy(storage, &value, sizeof value);
  return true;
}

// The code picks the C type whose bytes are copied. A code that is not a number type, such as 'v'
// or '{', fails and leaves the storage untouched.
bool storeNumber(const nlohmann::ordered_json& number, char code, void* storage) {
  switch (code) {
    case 'c':
      return put(storage, nx_numberAs<int8_t>(number));
    case 'C':
      return put(storage, nx_numberAs<uint8_t>(number));
    case 's':
      return put(storage, nx_numberAs<int16_t>(number));
    case 'S':
      return put(storage, nx_numberAs<uint16_t>(number));
    case 'i':
      return put(storage, nx_numberAs<int32_t>(number));
    case 'I':
      return put(storage, nx_numberAs<uint32_t>(number));
    case 'l':
    case 'q':
      return put(storage, nx_numberAs<int64_t>(number));
    case 'L':
    case 'Q':
      return put(storage, nx_numberAs<uint64_t>(number));
    case 'f':
      return put(storage, nx_numberAs<float>(number));
    case 'd':
      return put(storage, nx_numberAs<double>(number));
    default:
      return false;
  }
}

// Returns the index just after the brace that closes the one at `at`, counting nested pairs:
// "{a={b=i}}d" from 0 gives 9. npos means that the text ended first.
std::size_t skipBraces(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

// After a pointer code: further "^" and then one pointee type (a whole structure) are skipped.
std::size_t skipPointee(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == '^') ++at;
  if (at >= text.size()) return at;
  return text[at] == '{' ? skipBraces(text, at) : at + 1;
}

void logUnparsable(std::string_view encoding) {
  std::fprintf(stderr, "Could not parse structure type encodings for %.*s\n",
               static_cast<int>(encoding.size()), encoding.data());
}
}  // namespace

NXFFIArgument::~NXFFIArgument() {
  cleanUp();
}

bool NXFFIArgument::setTypeEncoding(char code) {
  if (sizeOfTypeEncoding(code) < 0) {
    std::fprintf(stderr, "Bad type encoding %c\n", code);
    return false;
  }
  typeEncoding_ = code;
  allocateStorage();
  return true;
}

void NXFFIArgument::setStructureTypeEncoding(std::string encoding) {
  structureTypeEncoding_ = std::move(encoding);
  typeEncoding_ = '{';
  allocateStorage();
}

void NXFFIArgument::setPointerTypeEncoding(std::string encoding) {
  pointerTypeEncoding_ = std::move(encoding);
  typeEncoding_ = '^';
  allocateStorage();
}

// A structure gets its member sum plus 4 bytes, and never less than its padded C size.
std::size_t NXFFIArgument::storageSize() const {
  if (typeEncoding_ == '{') {
    // For "{s=dc}" the member sum is 9, since tail padding is not counted; 9 + 4 = 13 is less than
    // the padded size of 16, so 16 bytes are allocated.
    long sum = sizeOfStructure(structureTypeEncoding_);
    auto layout = TypeEncoding::layout(structureTypeEncoding_);
    if (sum < 0 || !layout) return 0;
    return std::max<std::size_t>(static_cast<std::size_t>(sum) + 4, layout->size);
  }
  long size = sizeOfTypeEncoding(typeEncoding_);
  if (size < 0) return 0;
  // libffi widens a small integer result to a full register word, so a return slot gets at least 8
  // bytes: code 'c' gets 8 instead of 1. The flag is read here, so it must be set before the type.
  return isReturnValue_ ? std::max<std::size_t>(static_cast<std::size_t>(size), 8)
                        : static_cast<std::size_t>(size);
}

void NXFFIArgument::allocateStorage() {
  if (typeEncoding_ == 0) {
    std::fprintf(stderr, "No type encoding set in %s\n", description().c_str());
    return;
  }
  std::size_t size = storageSize();
  if (size == 0) {
    std::fprintf(stderr, "Can't handle type %c\n", typeEncoding_);
    return;
  }
  // New storage discards the old value, so the type has to be set before fromValue. calloc makes a
  // slot that is never filled read as zero or null.
  std::free(ptr_);
  ptr_ = std::calloc(1, size);
}

void* NXFFIArgument::storage() {
  // Given the address of ptr_, libffi passes the pointer itself, and the callee receives the
  // address of the storage. Otherwise libffi reads the value out of the storage.
  bool byAddress = (typeEncoding_ == '{' && !pointerTypeEncoding_.empty()) || isOutArgument_;
  return byAddress ? static_cast<void*>(&ptr_) : ptr_;
}

bool NXFFIArgument::fromValue(const Ref<NSObject>& value) {
  if (!store(value, Json())) return false;
  // Taken only after the store succeeds, so a refused value leaves the earlier object held.
  held_ = value;
  return true;
}

bool NXFFIArgument::fromValue(const Json& value) {
  // A text becomes a string object, so that the object overload holds it for as long as its
  // pointer sits in the slot.
  if (value.is_string()) return fromValue(NSString::make(value.get<std::string>()));
  if (value.is_null()) return fromValue(Ref<NSObject>());
  if (!value.is_number() && !value.is_boolean()) return false;
  return store(nullptr, value);
}

bool NXFFIArgument::store(const Ref<NSObject>& object, const Json& value) {
  if (ptr_ == nullptr) return false;
  const std::string& full =
      structureTypeEncoding_.empty() ? pointerTypeEncoding_ : structureTypeEncoding_;
  return from_typeEncoding_fullTypeEncoding_fromStorage(object, value, typeEncoding_, full, ptr_);
}

ffi_type* NXFFIArgument::ffi_type() const {
  if (typeEncoding_ == 0) return nullptr;
  // The pointer encoding decides first, so a structure slot that also has one is passed as a
  // pointer. A structure slot without one has no entry in the table and gives null.
  if (!pointerTypeEncoding_.empty()) return &ffi_type_pointer;
  return ffi_typeForTypeEncoding(typeEncoding_);
}

void NXFFIArgument::cleanUp() {
  std::free(ptr_);
  ptr_ = nullptr;
  held_ = nullptr;
}

long NXFFIArgument::sizeOfTypeEncoding(char code) {
  auto type = slotType(code);
  return type ? type->size : -1;
}

long NXFFIArgument::alignmentOfTypeEncoding(char code) {
  auto type = slotType(code);
  return type ? type->alignment : -1;
}

ffi_type* NXFFIArgument::ffi_typeForTypeEncoding(char code) {
  auto type = slotType(code);
  return type ? type->ffi : nullptr;
}

std::optional<std::vector<std::string>> NXFFIArgument::typeEncodingsFromStructureTypeEncoding(
    std::string_view encoding) {
  std::size_t parsed = 0;
  return typeEncodingsFromStructureTypeEncoding_parsedCount(encoding, &parsed);
}

std::optional<std::vector<std::string>>
NXFFIArgument::typeEncodingsFromStructureTypeEncoding_parsedCount(std::string_view encoding,
                                                                  std::size_t* parsedCount) {
  std::vector<std::string> codes;
  int depth = 0;
  std::size_t at = 0;
  while (at < encoding.size()) {
    char code = encoding[at];
    if (code == '{') {
      ++depth;
      // Skips the structure's name. The nearer of '=' and '}' is taken, so "{name}" without
      // members stops at its brace, which the next pass closes. With neither present, `at` becomes
      // npos and the encoding is rejected below.
      at = std::min(encoding.find('=', at), encoding.find('}', at));
      if (at != std::string_view::npos && encoding[at] == '=') ++at;
    } else if (code == '}') {
      ++at;
      // Stops at the brace that closes the outermost structure and leaves the text after it
      // unread: "{a=i}d" gives the single code "i" and a parsed count of 5.
      if (--depth <= 0) break;
    } else if (code == '^') {
      // A pointer has the same size whatever it points to, so "{a=^{b=i}d}" gives just "^" and
      // "d".
      codes.emplace_back("^");
      at = skipPointee(encoding, at + 1);
    } else {
      codes.emplace_back(1, code);
      ++at;
    }
    if (at == std::string_view::npos) break;
  }
  if (depth != 0 || at == std::string_view::npos) {
    logUnparsable(encoding);
    return std::nullopt;
  }
  if (parsedCount != nullptr) *parsedCount = at;
  return codes;
}

long NXFFIArgument::sizeOfStructure(std::string_view encoding) {
  auto codes = typeEncodingsFromStructureTypeEncoding(encoding);
  if (!codes) return -1;
  long size = 0;
  for (const std::string& code : *codes) {
    long memberSize = sizeOfTypeEncoding(code[0]);
    long alignment = alignmentOfTypeEncoding(code[0]);
    if (memberSize < 0) return -1;
    // Rounds up to the member's alignment. In "{s=cid}" the 'c' ends at 1, the 'i' moves up to 4
    // and ends at 8, and the 'd' ends at 16.
    if (alignment > 0) size = (size + alignment - 1) / alignment * alignment;
    size += memberSize;
  }
  return size;
}

void* NXFFIArgument::alignPtr_accordingToEncoding(void* ptr, char code) {
  long alignment = alignmentOfTypeEncoding(code);
  if (alignment <= 0) return ptr;
  auto address = reinterpret_cast<std::uintptr_t>(ptr);
  auto step = static_cast<std::uintptr_t>(alignment);
  // Rounds up to the next multiple of the alignment: address 13 with alignment 8 becomes 16, and
  // 16 stays 16.
  return reinterpret_cast<void*>((address + step - 1) / step * step);
}

void* NXFFIArgument::advancePtr_accordingToEncoding(void* ptr, char code) {
  long size = sizeOfTypeEncoding(code);
  return size <= 0 ? ptr : static_cast<unsigned char*>(ptr) + size;
}

bool NXFFIArgument::from_typeEncoding_fullTypeEncoding_fromStorage(
    const Ref<NSObject>& object, const Json& value, char code, std::string_view fullTypeEncoding,
    void* storage) {
  if (storage == nullptr) return false;
  switch (code) {
    case '@':
    case '#':
      // Numbers have no object form here: only objects and null fill an object slot.
      return (object != nullptr || value.is_null()) && put(storage, static_cast<id>(object.get()));
    case '*': {
      auto* text = dynamic_cast<NSString*>(object.get());
      return text != nullptr && put(storage, text->UTF8String().c_str());
    }
    case ':': {
      auto* text = dynamic_cast<NSString*>(object.get());
      // A name no code has made names no method: it is looked up, never interned.
      return text != nullptr && put(storage, sel_lookup(text->UTF8String()));
    }
    case '^':
      // The one pointer type accepted here receives a null pointer, whatever value was passed;
      // other pointer types are refused.
      return fullTypeEncoding.starts_with("^{OpaqueJSValue") &&
             put(storage, static_cast<void*>(nullptr));
    case 'B':
      // Compared as a double rather than cut to an integer, so 0.5 stores true.
      return (value.is_number() || value.is_boolean()) &&
             put(storage, nx_numberAs<double>(value) != 0);
    default:
      if (object != nullptr || !(value.is_number() || value.is_boolean())) return false;
      return storeNumber(value, code, storage);
  }
}
