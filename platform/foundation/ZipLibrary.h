// libzip, opened on first use: with the compression and cipher libraries behind it (libcrypto
// among them), its dependency tree was a fifth of the page faults of a start, and only zip
// archives need it. Every libzip call in this tree goes through this table
// (`ZipLibrary::api().zip_open(...)`); entry points call `load` first and fail when it is
// missing. A new function is added to the list.
#pragma once

#include <zip.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_ZIP_FUNCTIONS(X)         \
  X(zip_close)                        \
  X(zip_dir_add)                      \
  X(zip_discard)                      \
  X(zip_fclose)                       \
  X(zip_file_add)                     \
  X(zip_file_get_external_attributes) \
  X(zip_fopen_index)                  \
  X(zip_fread)                        \
  X(zip_get_name)                     \
  X(zip_get_num_entries)              \
  X(zip_open)                         \
  X(zip_set_file_compression)         \
  X(zip_source_file_create)           \
  X(zip_source_free)                  \
  X(zip_stat_index)

class ZipLibrary {
 public:
#define ORVO_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_ZIP_FUNCTIONS(ORVO_ZIP_MEMBER)
#undef ORVO_ZIP_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const ZipLibrary* load(std::string* error = nullptr) {
    return LoadedTable<ZipLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`, or holding archives the
  // library made; a missing library here ends the process.
  static const ZipLibrary& api() {
    return LoadedTable<ZipLibrary>::api();
  }

 private:
  friend class LoadedTable<ZipLibrary>;
  static constexpr const char* kLibraryName = "libzip";
  bool bind(std::string& error);
};
