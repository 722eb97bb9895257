/*
 * Loads a font file in two stages: FreeType first reads the family name without side effects, and
 * Fontconfig registers the file only if that worked. Failures come back as null or an empty
 * string. Both stages reach the font libraries through tables that may fail to load.
 */
#include "host/H5CoreTool.h"

#include <filesystem>
#include <system_error>

#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/FontLibrary.h"

namespace {

// The error codes keep a missing or unreadable file from throwing. Empty files are refused along
// with oversized ones.
bool acceptableFile(const std::string& path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  const auto size = std::filesystem::file_size(path, error);
  return !error && size > 0 && size <= static_cast<std::uintmax_t>(H5CoreTool::kMaxFontFileBytes);
}

}  // namespace

nlohmann::ordered_json H5CoreTool::dynamicLoadFontMeta(const std::string& path) {
  const FontLibrary* fonts = FontLibrary::load();
  if (fonts == nullptr || !acceptableFile(path)) return nullptr;
  FT_Library library = nullptr;
  if (fonts->FT_Init_FreeType(&library) != 0) return nullptr;
  // Stays null if the file does not open or its face has no family name, so these failures still
  // pass through the clean-up below.
  nlohmann::ordered_json meta;
  FT_Face face = nullptr;
  if (fonts->FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    if (face->family_name != nullptr && face->family_name[0] != '\0') {
      meta = {{"name", face->family_name},
              {"style", face->style_name != nullptr ? face->style_name : ""},
              {"path", path}};
    }
    // The face belongs to the library and is released before it.
    fonts->FT_Done_Face(face);
  }
  fonts->FT_Done_FreeType(library);
  return meta;
}

std::string H5CoreTool::dynamicLoadFont(const std::string& path) {
  const auto meta = dynamicLoadFontMeta(path);
  if (!meta.is_object()) return "";
  const FontLibrary* fonts = FontLibrary::load();
  const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
  // A null configuration means Fontconfig's current one, which the process shares.
  if (!fonts->FcConfigAppFontAddFile(nullptr, file)) return "";
  if (DrawingLibrary::load() != nullptr) {
    auto* map = DrawingLibrary::api().pango_cairo_font_map_get_default();
    // Pango caches font lookups, so without this call its default map could go on missing the new
    // family.
    fonts->pango_fc_font_map_config_changed(reinterpret_cast<PangoFcFontMap*>(map));
  }
  return meta["name"].get<std::string>();
}
