// libplist, opened on first use: only property lists (stored settings, the legacy storage
// files) need it, and an application that reads none starts without mapping it. Every
// libplist call in this tree goes through this table (`PlistLibrary::api().plist_free(...)`);
// the readers and writers call `load` first and fail when it is missing. A new function is
// added to the list.
#pragma once

#include <plist/plist.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_PLIST_FUNCTIONS(X) \
  X(plist_array_append_item)    \
  X(plist_array_get_item)       \
  X(plist_array_get_size)       \
  X(plist_dict_get_item)        \
  X(plist_dict_get_size)        \
  X(plist_dict_new_iter)        \
  X(plist_dict_next_item)       \
  X(plist_dict_set_item)        \
  X(plist_free)                 \
  X(plist_from_memory)          \
  X(plist_get_bool_val)         \
  X(plist_get_data_val)         \
  X(plist_get_date_val)         \
  X(plist_get_node_type)        \
  X(plist_get_real_val)         \
  X(plist_get_string_ptr)       \
  X(plist_get_uid_val)          \
  X(plist_get_uint_val)         \
  X(plist_new_array)            \
  X(plist_new_bool)             \
  X(plist_new_dict)             \
  X(plist_new_real)             \
  X(plist_new_string)           \
  X(plist_new_uint)             \
  X(plist_to_bin)               \
  X(plist_to_xml)

class PlistLibrary {
 public:
#define ORVO_PLIST_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_PLIST_FUNCTIONS(ORVO_PLIST_MEMBER)
#undef ORVO_PLIST_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const PlistLibrary* load(std::string* error = nullptr) {
    return LoadedTable<PlistLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load` (or holding nodes the
  // library made); a missing library here ends the process.
  static const PlistLibrary& api() {
    return LoadedTable<PlistLibrary>::api();
  }

 private:
  friend class LoadedTable<PlistLibrary>;
  static constexpr const char* kLibraryName = "libplist";
  bool bind(std::string& error);
};
