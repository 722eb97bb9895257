// Copying, moving and removing entries.
#include "tests/plugins/core/files/FileTestFixture.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// gtest runs SetUp before each test, so each one starts from this tree. The rows inside one test
// share it and run from top to bottom, so an earlier row can change what a later one finds.
class FileCopyMoveRemove : public FileTest {
 protected:
  void SetUp() override {
    put(doc_ + "/a.txt", "A");
    put(doc_ + "/b.txt", "B");
    put(doc_ + "/tree/one.txt", "1");
    put(doc_ + "/tree/deep/two.txt", "2");
    // The target lies outside the page's roots, so a copy or removal that followed the link would
    // reach a system file.
    fs::create_symlink("/etc/passwd", doc_ + "/tree/link");
    fs::create_directories(doc_ + "/empty");
    put(doc_ + "/full/x.txt", "x");
    put(www_ + "/w.txt", "W");
    put(outside_ + "/o.txt", "O");
  }
};

// A refused row must leave the tree as it was, because later rows and the checks after the loop
// use the same files: b.txt, for one, has to stay in the way of two rows. Copying out of the www
// root is allowed, copying into it is not.
TEST_F(FileCopyMoveRemove, CopyToFollowsTheRulesAndCopiesWholeTrees) {
  struct Case {
    Json arguments;  // source, destination directory, new name
    Json expected;   // an entry, or the error code
  } cases[] = {
      {Json{doc_ + "/a.txt", doc_, "c.txt"}, ok(entry(doc_ + "/c.txt", false, "_doc/c.txt"))},
      {Json{doc_ + "/a.txt", doc_ + "/", "a.txt"}, 9},         // onto itself
      {Json{doc_ + "/a.txt", doc_ + "/nowhere", "c.txt"}, 1},  // no such directory
      {Json{doc_ + "/none.txt", doc_, "c2.txt"}, 1},
      {Json{doc_ + "/a.txt", doc_, "b.txt"}, 9},                 // target exists
      {Json{doc_ + "/tree", doc_, "b.txt"}, 9},                  // directory onto a file
      {Json{doc_ + "/tree/", doc_ + "/tree/deep", "again"}, 9},  // into itself
      {Json{doc_ + "/tree/", doc_, "copy"}, ok(entry(doc_ + "/copy", true, "_doc/copy"))},
      {Json{www_ + "/w.txt", doc_, "w.txt"}, ok(entry(doc_ + "/w.txt", false, "_doc/w.txt"))},
      {Json{doc_ + "/a.txt", www_, "a.txt"}, 6},
      {Json{doc_ + "/a.txt", doc_, ""}, 6},  // the root itself
      {Json{outside_ + "/o.txt", doc_, "o.txt"}, 4},
      {Json{doc_ + "/a.txt", outside_, "a.txt"}, 6},
      {Json{doc_ + "/a.txt", doc_, 3}, 1},
      {Json{doc_ + "/a.txt"}, 1},
  };
  for (const auto& c : cases)
    expectAnswer(call("copyTo", c.arguments), c.expected, c.arguments.dump());

  EXPECT_EQ(contents(doc_ + "/c.txt"), "A");
  EXPECT_EQ(contents(doc_ + "/copy/deep/two.txt"), "2");
  EXPECT_EQ(fs::read_symlink(doc_ + "/copy/link"), "/etc/passwd");  // a link stays a link
  EXPECT_FALSE(exists(doc_ + "/tree/deep/again"));
  EXPECT_FALSE(exists(www_ + "/a.txt"));
  EXPECT_FALSE(exists(outside_ + "/a.txt"));
  EXPECT_FALSE(exists(doc_ + "/o.txt"));
}

// Row order matters. The first row puts a.txt in place of b.txt, and the second then uses that
// b.txt as its source. The directory moving is refused by full, which holds x.txt, and is still
// there for the next row to move onto empty. Likewise tree survives two refusals before the last
// row renames it.
TEST_F(FileCopyMoveRemove, MoveToReplacesFilesAndEmptyDirectoriesOnly) {
  put(doc_ + "/moving/m.txt", "m");
  struct Case {
    Json arguments;
    Json expected;
  } cases[] = {
      {Json{doc_ + "/a.txt", doc_, "b.txt"}, ok(entry(doc_ + "/b.txt", false, "_doc/b.txt"))},
      {Json{doc_ + "/b.txt", doc_, "full"}, 9},   // file onto a directory
      {Json{doc_ + "/moving", doc_, "full"}, 9},  // onto a non-empty one
      {Json{doc_ + "/moving/", doc_, "empty"}, ok(entry(doc_ + "/empty", true, "_doc/empty"))},
      {Json{doc_ + "/tree", doc_ + "/tree/deep", "in"}, 9},  // into itself
      {Json{www_ + "/w.txt", doc_, "w.txt"}, 6},             // source may not be written
      {Json{doc_ + "/tree", doc_ + "/b.txt", "x"}, 9},       // destination is a file
      {Json{doc_ + "/none", doc_, "n"}, 1},
      {Json{doc_ + "/tree", doc_, "renamed"}, ok(entry(doc_ + "/renamed", true, "_doc/renamed"))},
  };
  for (const auto& c : cases)
    expectAnswer(call("moveTo", c.arguments), c.expected, c.arguments.dump());

  // SetUp wrote B here, so A shows both that the move replaced the file and that the refused
  // second row left it in place.
  EXPECT_EQ(contents(doc_ + "/b.txt"), "A");
  EXPECT_FALSE(exists(doc_ + "/a.txt"));
  // The moved directory takes the place of empty itself: its file is at empty/m.txt, not at
  // empty/moving/m.txt.
  EXPECT_EQ(contents(doc_ + "/empty/m.txt"), "m");
  EXPECT_EQ(contents(doc_ + "/full/x.txt"), "x");
  EXPECT_EQ(contents(doc_ + "/renamed/deep/two.txt"), "2");
  EXPECT_EQ(contents(www_ + "/w.txt"), "W");
}

// The path a.txt appears twice: the first removal succeeds, the second answers 1 because the file
// is gone. A root is refused with the same 6 as a path outside the roots.
TEST_F(FileCopyMoveRemove, RemoveTakesOneItemAndRefusesWhatItMayNotWrite) {
  struct Case {
    Json path;
    long code;  // 0: removed
  } cases[] = {
      {doc_ + "/full/", 13},
      {doc_ + "/a.txt", 0},
      {doc_ + "/empty/", 0},
      {doc_ + "/a.txt", 1},
      {doc_, 6},
      {www_ + "/w.txt", 6},
      {outside_ + "/o.txt", 6},
      {Json(), 6},
  };
  for (const auto& c : cases) {
    // The value is wrapped in a list, so the null row sends one null argument rather than no
    // argument.
    Json answer = call("remove", Json{c.path});
    if (c.code == 0) {
      EXPECT_EQ(answer, ok(Json())) << c.path;
    } else {
      EXPECT_EQ(codeOf(answer), c.code) << c.path;
    }
  }
  EXPECT_FALSE(exists(doc_ + "/empty"));
  EXPECT_TRUE(exists(doc_ + "/full/x.txt"));
  EXPECT_TRUE(exists(www_ + "/w.txt"));
  EXPECT_TRUE(exists(outside_ + "/o.txt"));
}

TEST_F(FileCopyMoveRemove, RemoveRecursivelyTakesTreesAndEmptiesWritableRoots) {
  put(downloads_ + "/d/f.bin", "f");
  put(downloads_ + "/g.bin", "g");
  EXPECT_EQ(call("removeRecursively", Json{doc_ + "/tree/"}), ok(Json()));
  EXPECT_FALSE(exists(doc_ + "/tree"));
  EXPECT_TRUE(exists("/etc/passwd"));  // the link inside went, not its target

  EXPECT_EQ(call("removeRecursively", Json{"_downloads/"}), ok(Json()));
  // Given a root, the action deletes what is in it and keeps the directory, whereas tree above
  // disappears altogether.
  EXPECT_TRUE(fs::is_directory(downloads_));
  EXPECT_TRUE(fs::is_empty(downloads_));

  // Only the exact canonical root is emptied; another spelling is just a path elsewhere.
  std::string upper = downloads_.substr(0, downloads_.rfind('/')) + "/DOWNLOADS";
  EXPECT_EQ(codeOf(call("removeRecursively", Json{upper})), 6);
  EXPECT_EQ(codeOf(call("removeRecursively", Json{www_})), 6);
  EXPECT_EQ(codeOf(call("removeRecursively", Json{outside_})), 6);
  EXPECT_EQ(codeOf(call("removeRecursively", Json{doc_ + "/none"})), 1);
  EXPECT_TRUE(exists(www_));
  EXPECT_TRUE(exists(outside_ + "/o.txt"));
}

}  // namespace
