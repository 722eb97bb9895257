/*
 * Runs the built application on the photos example in a temporary directory, then checks two
 * results: the two permission lines it printed and the asset rows in the database it left in the
 * sandbox. Both are read only after the child has ended, and the directory is removed last.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the photos example as shipped and reads what it printed and what it indexed.
TEST(PhotosExampleRunTest, ThePermissionWordsPrintAndTheLibraryIsIndexed) {
  std::string pattern = (fs::temp_directory_path() / "orvo-photos-run-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const fs::path out = root / "stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string binary = ORVO_APP_PATH;
  std::string sandbox = (root / "sandbox").string();
  std::string folder = std::string(ORVO_EXAMPLES_PATH) + "/photos";
  std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(),
                          folder.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
  // Fatal, because the output file and the database are complete only once the child has ended.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(linesOf(out),
            (std::vector<std::string>{
                R"({"frame":"photos","sync":"Navigator.checkPermission","value":"authorized"})",
                R"({"frame":"photos","sync":"Navigator.checkPermission","value":"denied"})"}));

  sqlite3* db = nullptr;
  // Opened read-only, so SQLite does not create a missing file: if the run made no database, the
  // test stops here.
  ASSERT_EQ(sqlite3_open_v2((root / "sandbox/device/Photos.sqlite").c_str(), &db,
                            SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  // SQLite calls the function once per row with `rows` as its first argument, and returning 0 asks
  // for the next row. In SQL, joining text with NULL gives NULL, so the expected "IMG_0001.JPG|"
  // means that an asset outside an album has an empty text there.
  sqlite3_exec(
      db, "SELECT path || '|' || album FROM assets ORDER BY path",
      [](void* found, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(found)->push_back(values[0]);
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(rows, (std::vector<std::string>{"IMG_0001.JPG|", "Trips/IMG_0002.JPG|Trips"}));
  fs::remove_all(root);
}

}  // namespace
