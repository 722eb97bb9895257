/*
 * Checks how page paths become system paths inside an app's own folders, and how new files get
 * names there. Conversion takes the _doc, _www, _documents and _downloads prefixes, paths relative
 * to the calling page, file URLs and absolute paths, and answers with an empty string when the
 * result lies outside the roots. The naming tests rely on a file being created as its name is
 * chosen, so that the next call finds it taken. Each test builds its own TestApp, and the expected
 * paths are derived from that app's info.
 */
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
  // The link itself lies inside the documents folder but its target does not, so a check on the
  // path text alone would let _doc/escape/passwd through.
  fs::create_symlink("/etc", fs::path(doc) / "escape");

  // A trailing slash is dropped from the result, ".." is resolved before the root check, and %20
  // in a file URL becomes a space. The documents-other entry needs whole folder names to be
  // compared, not leading characters.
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
    // With base at www/pages/index.html, img/b.png resolves to www/pages/img/b.png and ../c.png to
    // www/c.png.
    EXPECT_EQ(KJPathUtil::h5Path2SysPath_basePath_context(c.page, base, app.context()), c.expected)
        << c.page;
  }
}

TEST(HostPaths, RelativePathsAndWritePermission) {
  TestApp app;
  const auto& info = app.context()->appInfo();
  EXPECT_EQ(KJPathUtil::relativePath_withContext(info->documentPath() + "/a/b.txt", app.context()),
            "_doc/a/b.txt");
  // A root itself comes back with its trailing slash, the reverse of "_doc/" losing it on the way
  // in.
  EXPECT_EQ(KJPathUtil::relativePath_withContext(info->wwwPath(), app.context()), "_www/");
  EXPECT_EQ(KJPathUtil::relativePath_withContext("/etc/passwd", app.context()), "");
  EXPECT_TRUE(KJPathUtil::allowsWritePath_withContext(info->documentPath() + "/n", app.context()));
  // The www folder can be read by page path but not written, so being inside a root is not enough
  // here.
  EXPECT_FALSE(KJPathUtil::allowsWritePath_withContext(info->wwwPath() + "/n", app.context()));
  EXPECT_FALSE(KJPathUtil::allowsWritePath_withContext("/tmp/n", app.context()));
}

TEST(HostPaths, UniqueNamesNeverCollide) {
  TestApp app;
  std::string folder = app.context()->appInfo()->documentPath();
  std::string first =
      KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create("photo", "png", folder, true);
  // The last argument, true, creates the file. That is why the same prefix, extension and folder
  // give a different name the second time.
  std::string second =
      KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create("photo", "png", folder, true);
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_EQ(fs::path(first).extension(), ".png");
  // rfind with position 0 can match only at the start, so this tests that the name begins with the
  // prefix.
  EXPECT_EQ(fs::path(first).filename().string().rfind("photo", 0), 0u);
}

TEST(HostPaths, InventedNamesAreReservedWhenChosenAndNothingIsMadeWhereWritingIsRefused) {
  TestApp app;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = KJPathUtil::uniqueNameInAppDocHasPrefix_suffix_context(
        "compressImg_", "jpg", app.context());
    // The file is already there when the name is returned, which keeps the next round from
    // choosing it again.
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
  // The flag is still true from the call before, so the refused call has to set it to false
  // itself. A path under outputs is returned all the same, but neither the file nor the folder is
  // made.
  const std::string refused = KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
      "_www/outputs/", "compressImg_", "png", false, app.context(), &reserved);
  EXPECT_FALSE(reserved);
  EXPECT_EQ(fs::path(refused).parent_path().filename(), "outputs");
  EXPECT_FALSE(fs::exists(fs::path(www) / "outputs"));
}

TEST(HostPaths, SuggestedNamesAreReservedAndNeverReused) {
  TestApp app;
  const std::string doc = app.context()->appInfo()->documentPath();
  // Leaves the suggested path empty, so the result depends on the page path, the suggested file
  // name and, when that name is empty, the video_ prefix.
  auto path = [&](const std::string& page, const std::string& name) {
    return KJPathUtil::absolutePath_suggestedPath_suggestedFilename_prefix_suffix_context(
        page, "", name, "video_", "mp4", app.context());
  };
  const std::string first = path("_doc/out/", "clip_origin.mp4");
  EXPECT_EQ(first, doc + "/out/clip_origin.mp4");
  // Nothing in the test writes to the first path; the first call reserved it. The second name
  // therefore keeps the stem and adds to it after an underscore.
  const std::string second = path("_doc/out/", "clip_origin.mp4");
  EXPECT_NE(second, first);
  EXPECT_EQ(fs::path(second).parent_path(), fs::path(doc) / "out");
  EXPECT_TRUE(fs::path(second).filename().string().starts_with("clip_origin_"));
  // A page path naming a file gives that file, made unique the same way.
  EXPECT_EQ(path("_doc/named.mp4", "ignored.mp4"), doc + "/named.mp4");
  EXPECT_NE(path("_doc/named.mp4", "ignored.mp4"), doc + "/named.mp4");
  EXPECT_TRUE(fs::path(path("_doc/", "")).filename().string().starts_with("video_"));
  // A suggested name must be a plain file name: one that climbs out is refused, not cut down to
  // its last part. An unwritable folder and an empty page path are refused too, here with an empty
  // string.
  for (const auto& [page, name] :
       std::vector<std::pair<std::string, std::string>>{{"_doc/out/", "../escape.mp4"},
                                                        {"_doc/out/", ".."},
                                                        {"_www/out/", "a.mp4"},
                                                        {"/etc/", "a.mp4"},
                                                        {"", "a.mp4"}}) {
    EXPECT_EQ(path(page, name), "") << page << " " << name;
  }
  // This is where _doc/out/../escape.mp4 would have landed.
  EXPECT_FALSE(fs::exists(doc + "/escape.mp4"));
  EXPECT_FALSE(fs::exists(app.context()->appInfo()->wwwPath() + "/out"));
}

}  // namespace
