// Writes the world map's data: `orvo-world-gen town FILE.json` the fixture town as a map file
// (what a sandbox's device/map.json holds), `orvo-world-gen bench FILE.sqlite [COUNT]` a map
// store of COUNT generated places (1,000,000 unless given) for the search benchmark.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/AtomicFile.h"
#include "platform/location/CLWorldGenerator.h"
#include "platform/location/CLWorldMap.h"
#include "platform/location/CLWorldTown.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: orvo-world-gen town FILE.json | bench FILE.sqlite [COUNT]\n");
  return 2;
}

int writeTown(const std::string& path) {
  if (!AtomicFile::write(path, CLWorldTown::json().dump(2) + "\n")) {
    std::fprintf(stderr, "world-gen: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int writeBench(const std::string& path, long count) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  std::string error;
  auto map = CLWorldMap::open(path, "", error);
  if (map == nullptr || !CLWorldGenerator::fill(*map, count, error)) {
    std::fprintf(stderr, "world-gen: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  if (command == "town" && argc == 3) return writeTown(argv[2]);
  if (command != "bench" || argc > 4) return usage();
  char* end = nullptr;
  const long count = argc == 4 ? std::strtol(argv[3], &end, 10) : 1'000'000;
  if (count <= 0 || (argc == 4 && *end != '\0')) return usage();
  return writeBench(argv[2], count);
}
