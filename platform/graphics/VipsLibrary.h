// libvips, opened on first use: the image library and its codecs' dependency trees are a
// large share of what a process would otherwise map at start, and only image work needs
// them. Every libvips call in this tree goes through this table
// (`VipsLibrary::api().vips_image_get_width(...)`); `ImageCodec::start` loads it, and image
// entry points answer "no image" when it is missing. A new function is added to the list.
// The GLib functions its objects and buffers are released with are found through it too, so
// GLib is not mapped at start either.
#pragma once

#include <vips/vips.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_VIPS_FUNCTIONS(X)       \
  X(vips_init)                       \
  X(vips_area_unref)                 \
  X(vips_array_double_newv)          \
  X(vips_autorot)                    \
  X(vips_bandjoin_const1)            \
  X(vips_cache_set_max)              \
  X(vips_cast_uchar)                 \
  X(vips_colourspace)                \
  X(vips_concurrency_set)            \
  X(vips_error_clear)                \
  X(vips_extract_area)               \
  X(vips_flatten)                    \
  X(vips_foreign_find_load_buffer)   \
  X(vips_image_copy_memory)          \
  X(vips_image_get_bands)            \
  X(vips_image_get_blob)             \
  X(vips_image_get_format)           \
  X(vips_image_get_height)           \
  X(vips_image_get_n_pages)          \
  X(vips_image_get_page_height)      \
  X(vips_image_get_array_int)        \
  X(vips_image_get_interpretation)   \
  X(vips_image_get_orientation)      \
  X(vips_image_get_width)            \
  X(vips_image_hasalpha)             \
  X(vips_image_new_from_buffer)      \
  X(vips_image_new_from_memory)      \
  X(vips_image_new_from_memory_copy) \
  X(vips_image_write_to_memory)      \
  X(vips_jpegsave_buffer)            \
  X(vips_pngsave_buffer)             \
  X(vips_rot)                        \
  X(vips_thumbnail_buffer)           \
  X(vips_thumbnail_image)            \
  X(g_free)                          \
  X(g_try_malloc)                    \
  X(g_signal_connect_data)           \
  X(g_log_set_handler)               \
  X(g_object_unref)

class VipsLibrary {
 public:
#define ORVO_VIPS_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_VIPS_FUNCTIONS(ORVO_VIPS_MEMBER)
#undef ORVO_VIPS_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const VipsLibrary* load(std::string* error = nullptr) {
    return LoadedTable<VipsLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`, or holding images the
  // library made; a missing library here ends the process.
  static const VipsLibrary& api() {
    return LoadedTable<VipsLibrary>::api();
  }

 private:
  friend class LoadedTable<VipsLibrary>;
  static constexpr const char* kLibraryName = "libvips";
  bool bind(std::string& error);
};
