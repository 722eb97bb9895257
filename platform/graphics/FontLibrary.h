// Fontconfig, FreeType and Pango's Fontconfig font map, opened on first use as the drawing
// libraries are (see DrawingLibrary): only application fonts a page registers need them.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangofc-fontmap.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

// X(library, function): the library is one of fontconfig, freetype, pangoft2.
#define ORVO_FONT_FUNCTIONS(X)          \
  X(fontconfig, FcConfigAppFontAddFile) \
  X(freetype, FT_Init_FreeType)         \
  X(freetype, FT_Done_FreeType)         \
  X(freetype, FT_New_Face)              \
  X(freetype, FT_Done_Face)             \
  X(pangoft2, pango_fc_font_map_config_changed)

class FontLibrary {
 public:
#define ORVO_FONT_MEMBER(library, name) decltype(&::name) name = nullptr;
  ORVO_FONT_FUNCTIONS(ORVO_FONT_MEMBER)
#undef ORVO_FONT_MEMBER

  // Null when a library or one of the functions is missing; `error` then says which.
  static const FontLibrary* load(std::string* error = nullptr) {
    return LoadedTable<FontLibrary>::load(error);
  }

 private:
  friend class LoadedTable<FontLibrary>;
  static constexpr const char* kLibraryName = "Fontconfig and FreeType";
  bool bind(std::string& error);
};
