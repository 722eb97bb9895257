// ICU, opened on first use: its two libraries' relocations and data were a tenth of the page
// faults of a start, and only folding non-ASCII text and writing dates in the locale's words
// need them (contact searches). Every ICU call in this tree goes through this table
// (`IcuLibrary::api().u_charType(c)`); callers `load` first and fall back when it is missing.
// ICU versions its C functions' names (u_charType is u_charType_72); the headers' renaming
// applies to the table's members and to the names looked up alike. A new function is added
// to the list.
#pragma once

#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_ICU_FUNCTIONS(X) \
  X(u_charType)               \
  X(u_strFoldCase)            \
  X(u_strToUTF8)              \
  X(udat_close)               \
  X(udat_format)              \
  X(udat_open)                \
  X(unorm2_getNFDInstance)    \
  X(unorm2_normalize)

class IcuLibrary {
 public:
#define ORVO_ICU_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_ICU_FUNCTIONS(ORVO_ICU_MEMBER)
#undef ORVO_ICU_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const IcuLibrary* load(std::string* error = nullptr) {
    return LoadedTable<IcuLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`; a missing library here
  // ends the process.
  static const IcuLibrary& api() {
    return LoadedTable<IcuLibrary>::api();
  }

 private:
  friend class LoadedTable<IcuLibrary>;
  static constexpr const char* kLibraryName = "ICU";
  bool bind(std::string& error);
};
