// Roots, page paths, the read and write rules, and the operations that produce entries.
#include <algorithm>

#include "host/MVRCoreAppFrame.h"
#include "plugins/core/files/NXFile.h"
#include "tests/plugins/core/files/FileTestFixture.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class FileEntries : public FileTest {
 protected:
  // The answer to the empty getParent call is dropped; the call only has to come before the
  // lookup. The cast yields null if the module found is not an NXFile.
  Ref<NXFile> plugin() {
    call("getParent", Json::array());  // creates the module for the frame
    return std::dynamic_pointer_cast<NXFile>(app_.frame()->pluginForFeature("File"));
  }
  // ordered_json keeps its keys in insertion order and compares objects in that order, so status,
  // message and keepCallback must be listed here in the order in which the module's answer has
  // them.
  Json error(long code, const char* text) {
    return Json{
        {"status", 2}, {"message", {{"code", code}, {"message", text}}}, {"keepCallback", false}};
  }
};

// Only a number is taken as a type, and its fraction is dropped: 2.9 answers the root of type 2.
// The string "3" and null fall back to type 1, while a number outside 1 to 4 is an error.
TEST_F(FileEntries, RequestFileSystemAnswersTheRootOfEachType) {
  struct Case {
    Json type;
    Json expected;
  } cases[] = {
      {1, ok({{"name", "PRIVATE_WWW"}, {"root", entry(www_, true, "_www/")}})},
      {2, ok({{"name", "PRIVATE_DOCUMENTS"}, {"root", entry(doc_, true, "_doc/")}})},
      {3, ok({{"name", "PUBLIC_DOCUMENTS"}, {"root", entry(documents_, true, "_documents/")}})},
      {4, ok({{"name", "PUBLIC_DOWNLOADS"}, {"root", entry(downloads_, true, "_downloads/")}})},
      {2.9, ok({{"name", "PRIVATE_DOCUMENTS"}, {"root", entry(doc_, true, "_doc/")}})},
      {"3", ok({{"name", "PRIVATE_WWW"}, {"root", entry(www_, true, "_www/")}})},
      {Json(), ok({{"name", "PRIVATE_WWW"}, {"root", entry(www_, true, "_www/")}})},
      {0, error(8, "Grammatical errors")},
      {5, error(8, "Grammatical errors")},
      {-1, error(8, "Grammatical errors")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call("requestFileSystem", Json{c.type}), c.expected) << c.type;
}

TEST_F(FileEntries, ResolvesEveryFormOfPathInsideTheRootsOnly) {
  put(doc_ + "/a b.txt", "x");
  fs::create_directories(doc_ + "/sub");
  put(outside_ + "/secret.txt", "s");
  const Json docRoot = entry(doc_, true, "_doc/");
  // Builds the answer for a resolved path: the plain entry with the type, name and root entry of
  // its file system appended in that order, which the comparison also checks.
  auto resolved = [&](const std::string& path, bool isDirectory, const std::string& remote,
                      long type, const char* name, const Json& root) {
    Json record = entry(path, isDirectory, remote);
    record["type"] = type;
    record["fsName"] = name;
    record["fsRoot"] = root;
    return ok(record);
  };
  struct Case {
    // Three codes tell the failures apart: 5 for text that is no usable path, such as x or a host
    // without a path; 1 for a path inside a root where nothing exists; 4 for a path outside the
    // roots, including one that gets there through "..". Escapes are decoded in file URLs and
    // absolute paths, so a%20b.txt finds "a b.txt".
    std::string url;
    Json expected;  // an entry, or the error code
  } cases[] = {
      {"_doc/a b.txt",
       resolved(doc_ + "/a b.txt", false, "_doc/a b.txt", 2, "PRIVATE_DOCUMENTS", docRoot)},
      {"file://" + doc_ + "/a%20b.txt",
       resolved(doc_ + "/a b.txt", false, "_doc/a b.txt", 2, "PRIVATE_DOCUMENTS", docRoot)},
      {doc_ + "/sub/", resolved(doc_ + "/sub", true, "_doc/sub", 2, "PRIVATE_DOCUMENTS", docRoot)},
      {doc_ + "/a%20b.txt",
       resolved(doc_ + "/a b.txt", false, "_doc/a b.txt", 2, "PRIVATE_DOCUMENTS", docRoot)},
      {"http://host" + doc_ + "/sub?x=1",
       resolved(doc_ + "/sub", true, "_doc/sub", 2, "PRIVATE_DOCUMENTS", docRoot)},
      {"_www/", resolved(www_, true, "_www/", 1, "PRIVATE_WWW", entry(www_, true, "_www/"))},
      {"", 5},
      {"_nowhere/a.txt", 5},
      {"x", 5},
      {"http://host", 5},
      {"_doc/missing.txt", 1},
      // Outside the roots: refused alike whether or not something is there.
      {"file://" + outside_ + "/secret.txt", 4},
      {"file://" + outside_ + "/none.txt", 4},
      {outside_ + "/secret.txt", 4},
      {"_doc/../../../outside/secret.txt", 4},
      {"/etc/passwd", 4},
  };
  for (const auto& c : cases) {
    expectAnswer(call("resolveLocalFileSystemURL", Json{c.url}), c.expected, c.url);
  }
}

TEST_F(FileEntries, ReadAndWriteRulesCompareWholeComponents) {
  // The name begins with "documents", so a rule that compared bare prefixes could take its files
  // for files under the documents root.
  fs::create_directories(app_.sandbox() / "documents-other");
  // As text the path is under a root, but its target is not, and the target decides: escape/secret
  // is neither readable nor writable.
  fs::create_symlink(outside_, doc_ + "/escape");
  auto file = plugin();
  ASSERT_NE(file, nullptr);
  struct Case {
    std::string path;
    bool readable;
    // A root can be read but is not itself writable; what lies beneath the doc, documents and
    // downloads roots is both. Beneath www, files stay read-only, as index.html shows.
    bool writable;
  } cases[] = {
      {www_, true, false},
      {www_ + "/index.html", true, false},
      {doc_, true, false},
      {doc_ + "/", true, false},
      {doc_ + "/a/b.txt", true, true},
      {doc_ + "/x/../c.txt", true, true},
      {documents_ + "/r.pdf", true, true},
      {downloads_, true, false},
      {downloads_ + "/f.zip", true, true},
      {(app_.sandbox() / "documents-other" / "x").string(), false, false},
      {doc_ + "/escape/secret", false, false},  // a link that points out
      {doc_ + "/../../../outside", false, false},
      {app_.context()->appInfo()->dataPath() + "/store.db", false, false},
      {"/etc/passwd", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file->allowRead(c.path), c.readable) << c.path;
    EXPECT_EQ(file->allowWrite(c.path), c.writable) << c.path;
  }
  EXPECT_EQ(file->getFSTypeWithRPath("_downloads/a"), 4);
  // The part before the slash has to match in full: _docx begins with _doc but belongs to no file
  // system, which is type 0.
  EXPECT_EQ(file->getFSTypeWithRPath("_docx/a"), 0);
  EXPECT_EQ(file->getFSTypeWithAPath(documents_ + "/a"), 3);
  EXPECT_EQ(file->getFSTypeWithAPath(outside_), 0);
  EXPECT_EQ(file->getFSTypeName(9), "Unkown File System");
  EXPECT_EQ(file->getFSTypeRoot(0), "");
  // The entry is built from the arguments, not from the disk: outside_ names a directory, yet
  // false is kept, and doc_/d gets its closing slash though this test never creates it. A path
  // outside the roots has an empty page path.
  EXPECT_EQ(file->getDirectoryEntry_isDirectory(outside_, false), entry(outside_, false, ""));
  EXPECT_EQ(file->getDirectoryEntry_isDirectory(doc_ + "/d", true)["fullPath"], doc_ + "/d/");
}

TEST_F(FileEntries, RootsFollowTheApplicationAndErrorsHaveTheirTexts) {
  auto file = plugin();
  EXPECT_EQ(file->privateDocuments(), doc_);
  EXPECT_EQ(file->publicDownloads(), downloads_);
  file->onAppUpgradesNoClose();
  EXPECT_EQ(file->privateWWW(), www_);
  EXPECT_EQ(file->errorMsgWithCode(13), "Directory is not empty");
  EXPECT_EQ(file->errorMsgWithCode(-1), "Bad argument or failed operation");
  EXPECT_EQ(NXFile::getErrorMeassge(42), "Unknown Error");
}

TEST_F(FileEntries, ConvertsBetweenPageAndSystemPaths) {
  struct Case {
    const char* action;
    Json arguments;
    // callSync answers JSON text, so the expected value is text too: a refused path is the four
    // letters null, and a missing argument gives two quote marks, an empty string.
    std::string expected;
  } cases[] = {
      {"convertLocalFileSystemURL", Json{"_doc/a.txt"}, Json(doc_ + "/a.txt").dump()},
      {"convertLocalFileSystemURL", Json{"_doc/../../../outside"}, "null"},
      {"convertLocalFileSystemURL", Json{42}, "null"},
      {"convertLocalFileSystemURL", Json::array(), "\"\""},
      {"convertAbsoluteFileSystem", Json{downloads_ + "/f.zip"}, "\"_downloads/f.zip\""},
      {"convertAbsoluteFileSystem", Json{outside_}, "null"},
      {"convertAbsoluteFileSystem", Json{Json::object()}, "null"},
      {"convertAbsoluteFileSystem", Json::array(), "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_.callSync(std::string("File.") + c.action, c.arguments), c.expected)
        << c.action << " " << c.arguments;
  }
}

// A closing slash does not count as a level: the parent of sub/ is the doc root, not sub. A root
// itself answers 4, because its parent would lie outside, and so does a null path.
TEST_F(FileEntries, GetParentAnswersTheEnclosingDirectoryButNeverAboveARoot) {
  put(doc_ + "/sub/a.txt", "a");
  put(outside_ + "/x.txt", "x");
  struct Case {
    Json path;
    Json expected;  // an entry, or the error code
  } cases[] = {
      {doc_ + "/sub/a.txt", ok(entry(doc_ + "/sub", true, "_doc/sub"))},
      {doc_ + "/sub/", ok(entry(doc_, true, "_doc/"))},
      {"_doc/sub/a.txt", ok(entry(doc_ + "/sub", true, "_doc/sub"))},
      {doc_ + "/missing/a.txt", 1},
      {doc_, 4},
      {doc_ + "/", 4},
      {www_, 4},
      {downloads_ + "/", 4},
      {outside_ + "/x.txt", 4},
      {Json(), 4},
  };
  for (const auto& c : cases) {
    expectAnswer(call("getParent", Json{c.path}), c.expected, c.path.dump());
  }
}

TEST_F(FileEntries, GetFileAndGetDirectoryDecideByExistenceKindAndOptions) {
  put(doc_ + "/f.txt", "f");
  fs::create_directories(doc_ + "/d");
  put(outside_ + "/secret.txt", "s");
  const Json create{{"create", true}};
  // The number 1 counts as true here: the existing f.txt is then refused with 12. Being exclusive
  // only refuses what already exists, so the p/q row, which passes the option too, still creates
  // its directory.
  const Json createExclusive{{"create", true}, {"exclusive", 1}};
  struct Case {
    const char* action;
    std::string directory;
    std::string path;
    Json options;
    Json expected;  // an entry, or the error code
  } cases[] = {
      {"getFile", doc_, "f.txt", Json(), ok(entry(doc_ + "/f.txt", false, "_doc/f.txt"))},
      {"getFile", doc_ + "/", doc_ + "/f.txt", "create",
       ok(entry(doc_ + "/f.txt", false, "_doc/f.txt"))},
      {"getDirectory", doc_, "d", Json(), ok(entry(doc_ + "/d", true, "_doc/d"))},
      {"getDirectory", doc_, "f.txt", Json(), 11},
      {"getFile", doc_, "d", Json(), 11},
      {"getDirectory", doc_, "f.txt", create, ok(entry(doc_ + "/f.txt", true, "_doc/f.txt"))},
      {"getFile", doc_, "none.txt", Json(), 1},
      {"getFile", doc_, "f.txt", createExclusive, 12},
      {"getFile", www_, "new.txt", create, 6},
      {"getDirectory", doc_, "", create, ok(entry(doc_, true, "_doc/"))},
      {"getFile", doc_, "n/m/new.txt", create,
       ok(entry(doc_ + "/n/m/new.txt", false, "_doc/n/m/new.txt"))},
      {"getDirectory", doc_, "p/q", Json{{"create", 1}, {"exclusive", "yes"}},
       ok(entry(doc_ + "/p/q", true, "_doc/p/q"))},
      // Outside the roots: refused before existence is tested, so nothing is revealed.
      {"getFile", doc_, "../../../outside/secret.txt", Json(), 4},
      {"getFile", doc_, "../../../outside/none.txt", Json(), 4},
      {"getFile", doc_, "../../../outside/new.txt", create, 4},
      {"getFile", "", "f.txt", Json(), 4},
  };
  for (const auto& c : cases) {
    expectAnswer(call(c.action, Json{c.directory, c.path, c.options}), c.expected,
                 c.action + (" " + c.path));
  }
  // The row asked for n/m/new.txt when neither n nor m existed, so the missing directories were
  // made along with an empty file.
  EXPECT_EQ(contents(doc_ + "/n/m/new.txt"), "");
  EXPECT_TRUE(fs::is_directory(doc_ + "/p/q"));
  EXPECT_FALSE(exists(outside_ + "/new.txt"));
  EXPECT_FALSE(exists(www_ + "/new.txt"));
}

TEST_F(FileEntries, ReadEntriesListsChildrenWithTheirKinds) {
  put(doc_ + "/list/a.txt", "a");
  // Quotes and a line break are legal in POSIX file names and have to come through the JSON answer
  // unchanged.
  put(doc_ + "/list/odd \"name\"\n.txt", "q");
  fs::create_directories(doc_ + "/list/sub");
  // Both links lead to directories. The one to sub is listed as a directory with the page path of
  // its target; the one leading out is listed as a file with an empty page path.
  fs::create_symlink(doc_ + "/list/sub", doc_ + "/list/inside-link");
  fs::create_symlink(outside_, doc_ + "/list/outside-link");
  Json answer = call("readEntries", Json{doc_ + "/list/"});
  ASSERT_EQ(answer.value("status", 0), 1);
  Json children = answer["message"];
  // A directory is listed in no fixed order, so the children are sorted by name before the
  // comparison.
  std::sort(children.begin(), children.end(),
            [](const Json& a, const Json& b) { return a["name"] < b["name"]; });
  const std::string list = doc_ + "/list";
  // The outer parentheses keep the commas inside the braces from being read as further macro
  // arguments.
  EXPECT_EQ(children,
            (Json{entry(list + "/a.txt", false, "_doc/list/a.txt"),
                  entry(list + "/inside-link", true, "_doc/list/sub"),
                  entry(list + "/odd \"name\"\n.txt", false, "_doc/list/odd \"name\"\n.txt"),
                  entry(list + "/outside-link", false, ""),
                  entry(list + "/sub", true, "_doc/list/sub")}));
  EXPECT_EQ(call("readEntries", Json{"_doc/list/sub"}), ok(Json::array()));
  EXPECT_EQ(codeOf(call("readEntries", Json{doc_ + "/list/a.txt"})), 1);
  EXPECT_EQ(codeOf(call("readEntries", Json{doc_ + "/none"})), 1);
  EXPECT_EQ(codeOf(call("readEntries", Json{outside_})), 4);
  EXPECT_EQ(codeOf(call("readEntries", Json{doc_ + "/list/outside-link"})), 4);
  EXPECT_EQ(codeOf(call("readEntries", Json::array())), 4);
}

}  // namespace
