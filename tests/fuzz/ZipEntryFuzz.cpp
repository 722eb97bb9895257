// Archive entry names through the host's extraction. Each input line is one entry,
// "[kind:]name[TAB content]", written with libzip: kinds "D:" (a folder by its Unix mode),
// "L:" (a link, content its target), "X:" (an executable file), "R:" (no Unix attributes);
// a name ending in "/" is a folder. A first line "overwrite" replaces existing files.
// Checked after each extraction: nothing outside the destination changed, no staging folder
// is left, and a success really wrote every file entry that clashes with no other one.
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "host/zip/ZVZipArchive.h"
#include "host/zip/ZVZipExtractor.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {
struct Entry {
  std::string name;
  std::string content;
  mode_t mode = S_IFREG | 0644;
  bool unixAttributes = true;
};

Entry parseEntry(const std::string& line) {
  Entry entry;
  std::string rest = line;
  static const std::map<std::string, mode_t> kinds = {
      {"D:", S_IFDIR | 0755}, {"L:", S_IFLNK | 0777}, {"X:", S_IFREG | 0755}, {"R:", 0}};
  auto kind = kinds.find(rest.substr(0, 2));
  if (kind != kinds.end()) {
    entry.mode = kind->second;
    entry.unixAttributes = kind->second != 0;
    rest = rest.substr(2);
  }
  auto tab = rest.find('\t');
  entry.name = rest.substr(0, tab);
  entry.content = tab == std::string::npos ? "bytes of " + entry.name : rest.substr(tab + 1);
  return entry;
}

// Entries libzip refuses (a name twice) are dropped from `entries`, which then matches the
// archive's index.
bool writeArchive(const fs::path& path, std::vector<Entry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  if (archive == nullptr) return false;
  std::vector<Entry> added;  // libzip reads the contents only when closing
  for (const auto& entry : entries) {
    zip_source_t* source =
        zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    zip_int64_t index =
        source == nullptr ? -1 : zip_file_add(archive, entry.name.c_str(), source, 0);
    if (index < 0) {
      zip_source_free(source);
      continue;
    }
    if (entry.unixAttributes) {
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(entry.mode) << 16);
    }
    added.push_back(entry);
  }
  bool written = zip_close(archive) == 0 || (zip_discard(archive), false);
  entries = std::move(added);
  return written;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names as the extractor reads them back (libzip may convert their encoding).
std::vector<std::string> storedNames(const fs::path& path) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return names;
  for (zip_int64_t i = 0, count = zip_get_num_entries(archive, 0); i < count; ++i) {
    const char* name = zip_get_name(archive, i, ZIP_FL_ENC_GUESS);
    names.emplace_back(name == nullptr ? "" : name);
  }
  zip_discard(archive);
  return names;
}

bool isPrefixOf(const fs::path& shorter, const fs::path& longer) {
  auto a = shorter.begin();
  auto b = longer.begin();
  for (; a != shorter.end(); ++a, ++b) {
    if (b == longer.end() || *a != *b) return false;
  }
  return true;
}

// The normal relative path of each entry, and whether another entry or an existing file of
// the destination claims the same place or a place above or below it.
struct Layout {
  std::vector<fs::path> places;
  bool clashes(std::size_t index) const {
    for (std::size_t other = 0; other < places.size(); ++other) {
      if (other == index) continue;
      if (isPrefixOf(places[other], places[index]) || isPrefixOf(places[index], places[other]))
        return true;
    }
    return false;
  }
};

void listTree(const fs::path& folder, std::map<std::string, std::string>& out) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    out[fs::relative(it->path(), folder).string()] =
        it->is_regular_file() ? readFile(it->path()) : "<other>";
  }
}

void checkWritten(const fs::path& destination, const std::vector<Entry>& entries,
                  const std::vector<std::string>& names, bool overwrite) {
  Layout layout;
  for (const auto& name : names) layout.places.push_back(fs::path(name).lexically_normal());
  for (std::size_t i = 0; i < entries.size() && i < names.size(); ++i) {
    const Entry& entry = entries[i];
    const std::string& name = names[i];
    if (!S_ISREG(entry.mode) && entry.unixAttributes) continue;
    if (name.empty() || name.back() == '/' || !ZVZipExtractor::isSafeEntryName(name)) continue;
    const fs::path& place = layout.places[i];
    if (!place.has_filename() || place == "." || layout.clashes(i)) continue;
    const bool existed = place == "a.txt";
    std::string expected = existed && !overwrite ? "old" : entry.content;
    if (readFile(destination / place) != expected) {
      std::fprintf(stderr, "fuzz: entry \"%s\" was not written as it is\n", name.c_str());
      fuzzFail("an extraction answered success without writing every file");
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzApp::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp fuzz(FuzzApp::Json::object());
  const fs::path work = fuzz.app().sandbox() / "zip";
  fs::create_directories(work / "out" / "d");
  fs::create_directories(work / "beside");
  std::ofstream(work / "out" / "a.txt") << "old";
  std::ofstream(work / "beside" / "keep") << "kept";

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<Entry> entries;
  bool overwrite = false;
  for (std::string line; std::getline(in, line);) {
    if (entries.empty() && line == "overwrite" && !overwrite) {
      overwrite = true;
      continue;
    }
    entries.push_back(parseEntry(line));
  }
  const fs::path archive = work / "in.zip";
  if (!writeArchive(archive, entries)) return 0;

  std::map<std::string, std::string> before;
  listTree(work / "beside", before);
  bool done = ZVZipArchive::extractArchiveAtPath_toDirectory_overwrite(
      archive, (work / "out").string(), overwrite);
  std::map<std::string, std::string> after;
  listTree(work / "beside", after);
  if (before != after) fuzzFail("an extraction changed a folder beside its destination");
  for (const auto& entry : fs::directory_iterator(work)) {
    if (entry.path().filename().string().starts_with(".out.unzip-"))
      fuzzFail("an extraction left its staging folder");
  }
  if (done) checkWritten(work / "out", entries, storedNames(archive), overwrite);
  return 0;
}
