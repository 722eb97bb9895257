#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The answers the run printed, by callback id.
std::map<std::string, std::vector<Json>> answersOf(const fs::path& path) {
  std::ifstream in(path);
  std::map<std::string, std::vector<Json>> answers;
  for (std::string line; std::getline(in, line);) {
    const Json parsed = Json::parse(line, nullptr, false);
    if (parsed.is_object() && parsed.contains("callbackId")) {
      answers[parsed["callbackId"].get<std::string>()].push_back(parsed["result"]);
    }
  }
  return answers;
}

// Runs the camera example as shipped: a photo taken and saved, a refused save, two photos
// picked with one tap over the maximum.
TEST(CameraExampleRunTest, TheIssuesExampleAndAPickRunAsShipped) {
  std::string pattern = (fs::temp_directory_path() / "orvo-camera-run-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const fs::path out = root / "stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string binary = ORVO_APP_PATH;
  std::string sandbox = (root / "sandbox").string();
  std::string folder = std::string(ORVO_EXAMPLES_PATH) + "/camera";
  std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(),
                          folder.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto answers = answersOf(out);
  ASSERT_EQ(answers["c1"].size(), 1u);
  EXPECT_EQ(answers["c1"][0]["message"], "_doc/shot.jpg");
  ASSERT_EQ(answers["s1"].size(), 1u);
  EXPECT_TRUE(answers["s1"][0]["message"]["path"].get<std::string>().ends_with("/doc/shot.jpg"));
  ASSERT_EQ(answers["s2"].size(), 1u);
  EXPECT_EQ(answers["s2"][0]["message"]["code"], -3);
  ASSERT_EQ(answers["max"].size(), 1u);
  EXPECT_EQ(answers["max"][0], Json({{"status", 1}, {"message", 0}, {"keepCallback", true}}));
  ASSERT_EQ(answers["p1"].size(), 1u);
  const Json& picked = answers["p1"][0]["message"];
  EXPECT_EQ(picked["multiple"], true);
  ASSERT_EQ(picked["files"].size(), 2u);
  // The two library photos the first two marks select (they share a date: either order).
  std::set<std::string> names;
  for (const Json& url : picked["files"]) {
    const std::string text = url.get<std::string>();
    names.insert(text.substr(text.rfind("-compressed-") + 12));
  }
  EXPECT_EQ(names, (std::set<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
  fs::remove_all(root);
}

}  // namespace
