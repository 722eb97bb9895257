/*
 * Parses Objective-C type encodings and turns them into sizes, alignments and libffi descriptions.
 * Everything rests on `typeLength`, which measures the first complete type of a text; splitting a
 * method encoding and listing the members of a structure both repeat it until the text is used up.
 * Layout and libffi descriptions then recurse through those members down to scalar codes.
 * Malformed or unsupported text is reported by an empty, zero or null result. Interned texts and
 * structure descriptions are shared between threads, each store behind its own mutex.
 */
#include "platform/objc/TypeEncoding.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {
constexpr std::string_view kQualifiers = "rnNoORVAj";

// Index of the first character at or after `at` that is not a digit; `at` itself when there is
// none to skip.
std::size_t skipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// Length of a bracketed type starting at `at` (the opening bracket), 0 when unbalanced.
std::size_t bracketedLength(std::string_view text, std::size_t at, char open, char close) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth == 0) return i - at + 1;
  }
  return 0;
}

// Rounds up to a multiple of the alignment: 9 with alignment 8 gives (9 + 7) / 8 * 8 = 16.
std::size_t alignUp(std::size_t value, std::size_t alignment) {
  return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

std::optional<TypeEncoding::Layout> scalarLayout(char code) {
  switch (code) {
    case 'c':
    case 'C':
    case 'B':
      return TypeEncoding::Layout{1, 1};
    case 's':
    case 'S':
      return TypeEncoding::Layout{2, 2};
    case 'i':
    case 'I':
    // In encodings 'l' stands for a 32-bit value; a 64-bit long is written 'q'.
    case 'l':
    case 'L':
    case 'f':
      return TypeEncoding::Layout{4, 4};
    case 'q':
    case 'Q':
    case 'd':
    case '@':
    case '#':
    case ':':
    case '*':
    case '^':
    case '?':
      return TypeEncoding::Layout{8, 8};
    default:
      return std::nullopt;
  }
}

// The member types of a structure or union encoding "{name=members}", "(name=members)".
std::vector<std::string_view> memberTypes(std::string_view type) {
  std::vector<std::string_view> members;
  std::size_t equals = type.find('=');
  if (equals == std::string_view::npos) return members;
  // Drops the closing bracket as well: "{P=dd}" has 6 characters with '=' at 2, so 2 characters
  // from index 3 remain, "dd".
  std::string_view rest = type.substr(equals + 1, type.size() - equals - 2);
  while (!rest.empty()) {
    if (rest.front() == '"') {  // member names in quotes
      std::size_t end = rest.find('"', 1);
      if (end == std::string_view::npos) return {};
      rest.remove_prefix(end + 1);
      continue;
    }
    std::size_t length = TypeEncoding::typeLength(rest);
    // One unreadable member discards the whole list, so callers see either all members or none.
    if (length == 0) return {};
    members.push_back(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  return members;
}

// No layout when there are no members, as for an opaque "{Name}", or when a member has none
// itself.
std::optional<TypeEncoding::Layout> aggregateLayout(std::string_view type, bool isUnion) {
  auto members = memberTypes(type);
  if (members.empty()) return std::nullopt;
  std::size_t size = 0;
  std::size_t alignment = 1;
  for (std::string_view member : members) {
    auto layout = TypeEncoding::layout(member);
    if (!layout) return std::nullopt;
    alignment = std::max(alignment, layout->alignment);
    // Structure members follow one another with padding, while union members overlap. For "{S=dc}"
    // the size goes 8, then 9, and the final rounding to alignment 8 makes it 16, so that elements
    // of an array stay aligned.
    size = isUnion ? std::max(size, layout->size) : alignUp(size, layout->alignment) + layout->size;
  }
  return TypeEncoding::Layout{alignUp(size, alignment), alignment};
}

// Reads the count after the bracket, then the element type: "[12f]" gives 12 times 4, so 48 bytes
// with alignment 4.
std::optional<TypeEncoding::Layout> arrayLayout(std::string_view type) {
  std::size_t end = skipDigits(type, 1);
  std::size_t count = 0;
  for (std::size_t i = 1; i < end; ++i)
    count = count * 10 + static_cast<std::size_t>(type[i] - '0');
  auto element = TypeEncoding::layout(type.substr(end, type.size() - end - 1));
  if (!element) return std::nullopt;
  return TypeEncoding::Layout{element->size * count, element->alignment};
}

// An `ffi_type` only points at its element array, so `elementLists` owns those arrays for as long
// as the structures that use them. The lock covers both containers.
struct FfiTypes {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<ffi_type>, std::less<>> structures;
  std::vector<std::unique_ptr<ffi_type*[]>> elementLists;
};

FfiTypes& ffiTypes() {
  static auto* types = new FfiTypes;
  return *types;
}
}  // namespace

// Set nodes do not move when others are inserted and the set is not destroyed, so a returned
// pointer stays valid for the whole process.
const char* objc_internTypes(const std::string& types) {
  static std::mutex lock;
  static auto* interned = new std::set<std::string, std::less<>>;
  std::lock_guard guard(lock);
  return interned->insert(types).first->c_str();
}

std::string_view TypeEncoding::withoutQualifiers(std::string_view type) {
  while (!type.empty() && kQualifiers.find(type.front()) != std::string_view::npos) {
    type.remove_prefix(1);
  }
  return type;
}

// Leading qualifiers count towards the length, so "r^v" gives 3. A text of qualifiers alone gives
// 0.
std::size_t TypeEncoding::typeLength(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && kQualifiers.find(text[at]) != std::string_view::npos) ++at;
  if (at >= text.size()) return 0;
  switch (text[at]) {
    case '{': {
      std::size_t n = bracketedLength(text, at, '{', '}');
      return n ? at + n : 0;
    }
    case '(': {
      std::size_t n = bracketedLength(text, at, '(', ')');
      return n ? at + n : 0;
    }
    case '[': {
      std::size_t n = bracketedLength(text, at, '[', ']');
      return n ? at + n : 0;
    }
    case '^': {
      // A pointer extends over the type it points to; a '^' with nothing readable after it is
      // malformed.
      std::size_t n = typeLength(text.substr(at + 1));
      return n ? at + 1 + n : 0;
    }
    case 'b':
      // The digits after 'b' are a bit width and belong to the type, unlike the frame offsets that
      // follow the types of a method encoding.
      return skipDigits(text, at + 1);
    case '@':
      // "@?" is a block; "@\"Name\"" names the object's class.
      if (at + 1 < text.size() && text[at + 1] == '?') return at + 2;
      if (at + 1 < text.size() && text[at + 1] == '"') {
        std::size_t end = text.find('"', at + 2);
        return end == std::string_view::npos ? 0 : end + 1;
      }
      return at + 1;
    default:
      return at + 1;
  }
}

// "v24@0:8@16" becomes "v", "@", ":", "@": each type is measured, then the digits after it are
// skipped. A malformed type anywhere empties the whole result.
std::vector<std::string> TypeEncoding::splitMethodTypes(std::string_view types) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < types.size()) {
    std::size_t length = typeLength(types.substr(at));
    if (length == 0) return {};
    parts.emplace_back(types.substr(at, length));
    at = skipDigits(types, at + length);
  }
  return parts;
}

std::optional<TypeEncoding::Layout> TypeEncoding::layout(std::string_view type) {
  type = withoutQualifiers(type);
  // The text must be exactly one type: "ii" measures 1 of 2 characters and is refused. This check
  // also guarantees the closing bracket that the aggregate and array readers cut off.
  if (type.empty() || typeLength(type) != type.size()) return std::nullopt;
  switch (type.front()) {
    case '{':
      return aggregateLayout(type, false);
    case '(':
      return aggregateLayout(type, true);
    case '[':
      return arrayLayout(type);
    case 'v':
      return std::nullopt;
    default:
      return scalarLayout(type.front());
  }
}

// Scalars map to libffi's own static types. Unions, arrays and other codes give null, and so does
// a structure containing one of them.
ffi_type* TypeEncoding::ffiType(std::string_view type) {
  type = withoutQualifiers(type);
  if (type.empty()) return nullptr;
  switch (type.front()) {
    case 'v':
      return &ffi_type_void;
    case 'c':
    case 'B':
      return &ffi_type_sint8;
    case 'C':
      return &ffi_type_uint8;
    case 's':
      return &ffi_type_sint16;
    case 'S':
      return &ffi_type_uint16;
    case 'i':
    case 'l':
      return &ffi_type_sint32;
    case 'I':
    case 'L':
      return &ffi_type_uint32;
    case 'q':
      return &ffi_type_sint64;
    case 'Q':
      return &ffi_type_uint64;
    case 'f':
      return &ffi_type_float;
    case 'd':
      return &ffi_type_double;
    case '@':
    case '#':
    case ':':
    case '*':
    case '^':
      return &ffi_type_pointer;
    case '{':
      break;
    default:
      return nullptr;
  }
  FfiTypes& cache = ffiTypes();
  {
    // The lock is released before the members are resolved, because nested structures call this
    // function again and the mutex is not recursive.
    std::lock_guard guard(cache.lock);
    auto found = cache.structures.find(type);
    if (found != cache.structures.end()) return found->second.get();
  }
  auto members = memberTypes(type);
  if (members.empty()) return nullptr;
  // One slot more than there are members, since libffi finds the end of the list by a null entry.
  auto elements = std::make_unique<ffi_type*[]>(members.size() + 1);
  for (std::size_t i = 0; i < members.size(); ++i) {
    elements[i] = ffiType(members[i]);
    if (elements[i] == nullptr || elements[i] == &ffi_type_void) return nullptr;
  }
  elements[members.size()] = nullptr;
  auto structure = std::make_unique<ffi_type>();
  // Zero size and alignment leave both for libffi to compute when a call interface is prepared.
  structure->size = 0;
  structure->alignment = 0;
  structure->type = FFI_TYPE_STRUCT;
  structure->elements = elements.get();
  std::lock_guard guard(cache.lock);
  // Another thread may have stored the same structure since the search above. Then `emplace` keeps
  // the earlier one, this copy is freed with its element list, and both callers get the same
  // pointer.
  auto [slot, added] = cache.structures.emplace(std::string(type), std::move(structure));
  if (added) cache.elementLists.push_back(std::move(elements));
  return slot->second.get();
}
