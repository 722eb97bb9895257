#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "host/KJPathUtil.h"
#include "tests/harness/TestApp.h"

namespace {
namespace fs = std::filesystem;

TEST(HostPaths, ConvertsPagePathsInsideTheRootsOnly) {
  TestApp app;
  const auto& info = app.context()->appInfo();
  const std::string www = info->wwwPath();
  const std::string doc = info->documentPath();
  const std::string base = "file://" + www + "/pages/index.html";
  fs::create_directories(www + "/pages");
  fs::create_directories(doc);
  fs::create_directories(app.sandbox() / "documents-other");
  fs::create_symlink("/etc", fs::path(doc) / "escape");

  struct Case {
    std::string page;
    std::string expected;  // empty: refused
  } cases[] = {
      {"_doc/a.txt", doc + "/a.txt"},
      {"_doc/", doc},
      {"_doc/x/../b.txt", doc + "/b.txt"},
      {"_doc/../../../etc/passwd", ""},
      {"_doc/escape/passwd", ""},  // a link that points out
      {"_www/img/a.png", www + "/img/a.png"},
      {"_documents/r.pdf", info->publicDocumentsPath() + "/r.pdf"},
      {"_downloads/f.zip", info->downloadsPath() + "/f.zip"},
      {"img/b.png", www + "/pages/img/b.png"},  // relative to the calling page
      {"../c.png", www + "/c.png"},
      {"file://" + doc + "/d%20e.txt", doc + "/d e.txt"},
      {doc + "/f.txt", doc + "/f.txt"},
      {(app.sandbox() / "documents-other" / "x").string(), ""},  // look-alike prefix
      {"/etc/passwd", ""},
      {"http://example.com/a.png", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KJPathUtil::h5Path2SysPath_basePath_context(c.page, base, app.context()), c.expected)
        << c.page;
  }
}

TEST(HostPaths, RelativePathsAndWritePermission) {
  TestApp app;
  const auto& info = app.context()->appInfo();
  EXPECT_EQ(KJPathUtil::relativePath_withContext(info->documentPath() + "/a/b.txt", app.context()),
            "_doc/a/b.txt");
  EXPECT_EQ(KJPathUtil::relativePath_withContext(info->wwwPath(), app.context()), "_www/");
  EXPECT_EQ(KJPathUtil::relativePath_withContext("/etc/passwd", app.context()), "");
  EXPECT_TRUE(KJPathUtil::allowsWritePath_withContext(info->documentPath() + "/n", app.context()));
  EXPECT_FALSE(KJPathUtil::allowsWritePath_withContext(info->wwwPath() + "/n", app.context()));
  EXPECT_FALSE(KJPathUtil::allowsWritePath_withContext("/tmp/n", app.context()));
}

TEST(HostPaths, UniqueNamesNeverCollide) {
  TestApp app;
  std::string folder = app.context()->appInfo()->documentPath();
  std::string first =
      KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create("photo", "png", folder, true);
  std::string second =
      KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create("photo", "png", folder, true);
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_EQ(fs::path(first).extension(), ".png");
  EXPECT_EQ(fs::path(first).filename().string().rfind("photo", 0), 0u);
}

TEST(HostPaths, InventedNamesAreReservedWhenChosenAndNothingIsMadeWhereWritingIsRefused) {
  TestApp app;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = KJPathUtil::uniqueNameInAppDocHasPrefix_suffix_context(
        "compressImg_", "jpg", app.context());
    EXPECT_TRUE(fs::exists(name)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);
  bool reserved = false;
  const std::string inFolder = KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
      "_doc/outputs/", "compressImg_", "png", false, app.context(), &reserved);
  EXPECT_TRUE(reserved);
  EXPECT_TRUE(fs::exists(inFolder));
  const std::string www = app.context()->appInfo()->wwwPath();
  const std::string refused = KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
      "_www/outputs/", "compressImg_", "png", false, app.context(), &reserved);
  EXPECT_FALSE(reserved);
  EXPECT_EQ(fs::path(refused).parent_path().filename(), "outputs");
  EXPECT_FALSE(fs::exists(fs::path(www) / "outputs"));
}

}  // namespace
