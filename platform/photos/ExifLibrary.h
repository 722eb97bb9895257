// libexif, opened on first use: only the photo library's indexing reads EXIF blocks, and an
// application that never indexes photos starts without mapping it. Every libexif call in this
// tree goes through this table (`ExifLibrary::api().exif_data_unref(...)`), after `load`.
// A new function is added to the list.
#pragma once

#include <libexif/exif-data.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_EXIF_FUNCTIONS(X) \
  X(exif_content_get_entry)    \
  X(exif_data_get_byte_order)  \
  X(exif_data_load_data)       \
  X(exif_data_new)             \
  X(exif_data_unref)           \
  X(exif_data_unset_option)    \
  X(exif_get_rational)         \
  X(exif_get_short)

class ExifLibrary {
 public:
#define ORVO_EXIF_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_EXIF_FUNCTIONS(ORVO_EXIF_MEMBER)
#undef ORVO_EXIF_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const ExifLibrary* load(std::string* error = nullptr) {
    return LoadedTable<ExifLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`; a missing library here
  // ends the process.
  static const ExifLibrary& api() {
    return LoadedTable<ExifLibrary>::api();
  }

 private:
  friend class LoadedTable<ExifLibrary>;
  static constexpr const char* kLibraryName = "libexif";
  bool bind(std::string& error);
};
