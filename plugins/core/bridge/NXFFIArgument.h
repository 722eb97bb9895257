#pragma once

#include <ffi.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objc/NSObject.h"

// One argument or return slot of a C call prepared with libffi: its one-character type code,
// storage owned by the slot, and the value stored there. Objects and texts stored in the slot
// are held by it until `cleanUp`.
class NXFFIArgument final : public NSObject {
  OBJC_CLASS(NXFFIArgument, NSObject);
  using Json = nlohmann::ordered_json;

  NXFFIArgument() = default;
  ~NXFFIArgument() override;

  // Accepts a code of known size, then allocates storage; logs and answers false otherwise.
  bool setTypeEncoding(char code);
  char typeEncoding() const { return typeEncoding_; }
  // A structure slot: code '{' and the full encoding, storage allocated.
  void setStructureTypeEncoding(std::string encoding);
  const std::string& structureTypeEncoding() const { return structureTypeEncoding_; }
  // A pointer slot: code '^' and the full encoding, storage allocated.
  void setPointerTypeEncoding(std::string encoding);
  const std::string& pointerTypeEncoding() const { return pointerTypeEncoding_; }
  void setIsReturnValue(bool value) { isReturnValue_ = value; }
  bool isReturnValue() const { return isReturnValue_; }
  void setIsOutArgument(bool value) { isOutArgument_ = value; }
  bool isOutArgument() const { return isOutArgument_; }

  void allocateStorage();
  // What libffi reads: the storage, or the address of the pointer field for a structure slot
  // with a pointer encoding and for an out-argument.
  void* storage();
  // An object for '@' and '#'; for '*' and ':' a text object (its bytes, the selector it
  // names). Null stores a null pointer.
  bool fromValue(const Ref<NSObject>& value);
  // A number or boolean by the slot's code; a text or null goes through the object form.
  bool fromValue(const Json& value);
  // Null without a code.
  ::ffi_type* ffi_type() const;
  void cleanUp();

  // The slot tables: -1 for an unknown code (alignment also for 'v').
  static long sizeOfTypeEncoding(char code);
  static long alignmentOfTypeEncoding(char code);
  static ::ffi_type* ffi_typeForTypeEncoding(char code);
  // One-character member codes of "{name=members}", nested structures flattened, pointers as
  // "^" with their pointee left out. Nothing when the braces do not balance.
  static std::optional<std::vector<std::string>> typeEncodingsFromStructureTypeEncoding(
      std::string_view encoding);
  static std::optional<std::vector<std::string>> typeEncodingsFromStructureTypeEncoding_parsedCount(
      std::string_view encoding, std::size_t* parsedCount);
  // Members aligned and added in order, without tail padding; -1 when not parsable.
  static long sizeOfStructure(std::string_view encoding);
  static void* alignPtr_accordingToEncoding(void* ptr, char code);
  static void* advancePtr_accordingToEncoding(void* ptr, char code);
  // Stores `object` (when not null) or `value` at `storage` by `code`; `fullTypeEncoding` is
  // the structure or pointer encoding. Texts are read from `object`, numbers from `value`.
  static bool from_typeEncoding_fullTypeEncoding_fromStorage(const Ref<NSObject>& object,
                                                             const Json& value, char code,
                                                             std::string_view fullTypeEncoding,
                                                             void* storage);

 private:
  bool store(const Ref<NSObject>& object, const Json& value);
  std::size_t storageSize() const;

  char typeEncoding_ = 0;
  void* ptr_ = nullptr;
  std::string structureTypeEncoding_;
  std::string pointerTypeEncoding_;
  bool isReturnValue_ = false;
  bool isOutArgument_ = false;
  Ref<NSObject> held_;
};
