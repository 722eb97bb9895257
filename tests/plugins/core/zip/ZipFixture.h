// An application with the zip module, and small file helpers over its sandbox.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/TestApp.h"

namespace zipfixture {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Creates missing parent folders and replaces an existing file. The stream is a temporary, closed
// at the end of its statement, so the contents are on disk on return.
inline void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, not as an error.
inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Relative path -> contents ("/" for a folder) of everything below `root`.
inline std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).generic_string();
    // is_directory and readText both follow links, so a link looks like whatever it points to.
    // Tests that care must ask is_symlink separately.
    tree[name] = entry.is_directory() ? "/" : readText(entry.path());
  }
  return tree;
}

// An archive that cannot be opened yields an empty list, which fails the caller's comparison. The
// names are copied because libzip's pointers end with the archive.
inline std::vector<std::string> entryNames(const fs::path& archivePath) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names.push_back(zip_get_name(archive, i, 0));
  }
  zip_discard(archive);
  return names;
}

// An archive written entry by entry, names taken as given: the way hostile archives are made.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(const fs::path& path) {
    int error = 0;
    // Truncating lets a loop reuse one path without keeping entries from the previous turn.
    archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  }
  ArchiveWriter& file(const std::string& name, const std::string& data) {
    // libzip is given a pointer, not a copy, so the data has to stay put until close. A deque does
    // not move its elements on push_back; a vector would, taking short strings' inline buffers
    // with them.
    contents_.push_back(data);
    const std::string& kept = contents_.back();
    zip_source_t* source = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    EXPECT_GE(zip_file_add(archive_, name.c_str(), source, 0), 0) << name;
    return *this;
  }
  ArchiveWriter& link(const std::string& name, const std::string& target) {
    file(name, target);
    zip_uint32_t mode = 0120777;  // a symbolic link, as Unix zip tools store one
    // Addresses the entry just added, the last index. Unix modes occupy the upper 16 bits of the
    // external attributes.
    zip_file_set_external_attributes(archive_, zip_get_num_entries(archive_, 0) - 1, 0,
                                     ZIP_OPSYS_UNIX, mode << 16);
    return *this;
  }
  // The archive is written here, and success also frees the handle, so the writer is finished
  // afterwards.
  void close() { EXPECT_EQ(zip_close(archive_), 0); }

 private:
  zip_t* archive_ = nullptr;
  std::deque<std::string> contents_;  // libzip reads them at close
};

inline Json success(const Json& message) {
  return Json::array({{{"status", 1}, {"message", message}, {"keepCallback", false}}});
}

inline Json failure(long code, const std::string& message) {
  return Json::array({{{"status", 2},
                       {"message", {{"code", code}, {"message", message}}},
                       {"keepCallback", false}}});
}

// Returns 0 for a success, but also for no answer or several, so a nonzero expectation is the
// stronger check.
inline long errorCode(const Json& results) {
  if (results.size() != 1 || results[0]["status"] != 2) return 0;
  return results[0]["message"]["code"].get<long>();
}

}  // namespace zipfixture
