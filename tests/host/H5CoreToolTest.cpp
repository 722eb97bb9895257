/*
 * Checks that a font file can be inspected without side effects and then registered under its
 * family name. The test makes its own font by renaming an installed one, so a lookup by the new
 * name can succeed only after registration. Unusable files must yield an empty name and null
 * metadata.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/H5CoreTool.h"
#include "platform/graphics/UIFont.h"

namespace {

namespace fs = std::filesystem;

// An installed font whose family is renamed in its name table (in both encodings), so that
// the copy is a family the system does not have until it is registered.
std::string renamedFont(const fs::path& folder) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Both names are 16 characters long. Equal length keeps every offset and table size in the font
  // file valid after the replacement.
  const std::string from = "DejaVu Sans Mono", to = "OrvoTest SansMon";
  // Puts a zero byte before each character, which is how big-endian UTF-16 stores ASCII; the 16
  // characters become 32 bytes.
  auto wide = [](const std::string& text) {
    std::string out;
    for (char c : text) out += std::string(1, '\0') + c;
    return out;
  };
  for (const auto& [a, b] : {std::pair{from, to}, std::pair{wide(from), wide(to)}}) {
    // The search goes on from the replaced spot and still ends, because the new name doesn't
    // contain the old one.
    for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at)) {
      bytes.replace(at, a.size(), b);
    }
  }
  const fs::path path = folder / "renamed.ttf";
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(H5CoreToolTest, AFontFileIsRegisteredForTheProcessUnderItsFamilyName) {
  const fs::path folder = fs::temp_directory_path() / "h5coretool-fonts";
  fs::create_directories(folder);
  const std::string font = renamedFont(folder);
  // Confirms the starting point: the name is unknown before the file is registered.
  EXPECT_EQ(UIFont::fontWithName_size("OrvoTest SansMon", 12), nullptr);

  const auto meta = H5CoreTool::dynamicLoadFontMeta(font);
  EXPECT_EQ(meta, (nlohmann::ordered_json{
                      {"name", "OrvoTest SansMon"}, {"style", "Book"}, {"path", font}}));
  EXPECT_EQ(UIFont::fontWithName_size("OrvoTest SansMon", 12), nullptr)
      << "reading the metadata registers nothing";
  EXPECT_EQ(H5CoreTool::dynamicLoadFont(font), "OrvoTest SansMon");
  EXPECT_NE(UIFont::fontWithName_size("OrvoTest SansMon", 12), nullptr);

  std::ofstream(folder / "text.ttf") << "not a font";
  std::ofstream(folder / "huge.ttf").close();
  // Extends an empty file to one byte past the limit, so the size check can be tested without
  // writing the contents.
  fs::resize_file(folder / "huge.ttf", H5CoreTool::kMaxFontFileBytes + 1);
  // The folder itself is among the bad paths, since a directory exists but can't be read as a
  // font.
  for (const fs::path& bad :
       {folder / "text.ttf", folder / "missing.ttf", folder, folder / "huge.ttf"}) {
    EXPECT_EQ(H5CoreTool::dynamicLoadFont(bad.string()), "") << bad;
    EXPECT_TRUE(H5CoreTool::dynamicLoadFontMeta(bad.string()).is_null()) << bad;
  }
  fs::remove_all(folder);
}

}  // namespace
