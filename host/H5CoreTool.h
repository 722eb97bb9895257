#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Application fonts: a font file (a system path, already confined by the caller) registered
// with Fontconfig for the whole process, so that text can name its family. Files above the
// size cap or that FreeType cannot open are refused. Main thread (Pango's font map of the
// main thread is told to look again; text drawn on other threads sees the font in the font
// maps they make afterwards).
class H5CoreTool {
 public:
  static constexpr long long kMaxFontFileBytes = 32ll * 1024 * 1024;

  // Registers the file; answers its family name as FreeType reads it, empty on failure.
  static std::string dynamicLoadFont(const std::string& path);
  // {"name": family, "style": face style, "path": the file} without registering anything;
  // null when the file is no readable font.
  static nlohmann::ordered_json dynamicLoadFontMeta(const std::string& path);
};
