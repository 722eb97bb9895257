/*
 * Drives the zip plugin's compress and decompress actions as page calls, then checks both the
 * answers and the files left in the sandbox. A test writes its inputs under the document folder,
 * issues a call with a callback id and reads back the answers filed under that id. ArchiveWriter
 * supplies archives with names, links and sizes that compress itself is not asked to make here.
 * The last fixture repeats extraction under small limits passed as settings. Several tests look at
 * the disk after an error too, since a code alone would not show a half-finished extraction.
 */
#include <sys/stat.h>

#include "tests/plugins/core/zip/ZipFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using namespace zipfixture;

class NXZipArchiveTest : public ::testing::Test {
 protected:
  // The settings arrive as an argument because app_ takes them when it is constructed; a derived
  // fixture could not change them afterwards.
  explicit NXZipArchiveTest(Json settings = Json::object())
      : app_(Json{{"Zip", "NXZip"}}, std::move(settings)) {}

  fs::path doc() const { return app_.context()->appInfo()->documentPath(); }
  fs::path www() const { return app_.context()->appInfo()->wwwPath(); }
  // The callback id is fixed, and the list under it is compared with a one-answer array. A test
  // that compresses repeatedly needs an id per call, as the loops below have.
  Json compress(const Json& source, const Json& archive) {
    app_.call("Zip.compress", Json{source, archive, "zip"});
    return app_.results("zip");
  }
  Json decompress(const Json& archive, const Json& target) {
    app_.call("Zip.decompress", Json{archive, target, "unzip"});
    return app_.results("unzip");
  }

  TestApp app_;
};

TEST_F(NXZipArchiveTest, OneFileRoundTrips) {
  writeText(doc() / "notes.txt", "hello");
  // Nothing has made the "out" folder yet, so success also requires the archive's missing parent
  // to be created. A finished compression carries null as its message, a finished extraction 0.
  EXPECT_EQ(compress("_doc/notes.txt", "_doc/out/notes.zip"), success(nullptr));
  EXPECT_EQ(entryNames(doc() / "out/notes.zip"), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(decompress("_doc/out/notes.zip", "_doc/unpacked"), success(0));
  EXPECT_EQ(treeOf(doc() / "unpacked"),
            (std::map<std::string, std::string>{{"notes.txt", "hello"}}));
}

TEST_F(NXZipArchiveTest, FolderRoundTripsItsContentsAndSkipsAnArchiveInsideIt) {
  writeText(doc() / "tree/a.txt", "A");
  writeText(doc() / "tree/sub/b.txt", std::string(100'000, 'b'));
  fs::create_directories(doc() / "tree/empty");
  // Taken before compressing, since self.zip lands inside this folder and would otherwise become
  // part of the expected tree.
  auto original = treeOf(doc() / "tree");
  EXPECT_EQ(compress("_doc/tree", "_doc/tree/self.zip"), success(nullptr));
  // Names are relative to the source folder, without a "tree/" prefix. Folders have entries of
  // their own ending in a slash, which is how the empty one survives the round trip.
  EXPECT_EQ(entryNames(doc() / "tree/self.zip"),
            (std::vector<std::string>{"a.txt", "empty/", "sub/", "sub/b.txt"}));
  EXPECT_EQ(decompress("_doc/tree/self.zip", "_doc/copy"), success(0));
  EXPECT_EQ(treeOf(doc() / "copy"), original);
}

TEST_F(NXZipArchiveTest, CompressRefusesBadPathsAndLeavesAnExistingArchiveUnchanged) {
  writeText(doc() / "a.txt", "A");
  // Plain text, so that even one byte written by the refused call shows in the comparison at the
  // end.
  writeText(doc() / "old.zip", "keep me");
  // A source that is missing, outside the sandbox or not a string gives -4, a blank or null
  // archive -1, a destination outside the writable folders 5, and an archive that already exists
  // 1.
  const struct {
    Json source;
    Json archive;
    long code;
  } cases[] = {
      {"_doc/missing.txt", "_doc/x.zip", -4},
      {"/etc/hostname", "_doc/x.zip", -4},  // outside the sandbox
      {42, "_doc/x.zip", -4},
      {"_doc/a.txt", "", -1},
      {"_doc/a.txt", nullptr, -1},
      {"_doc/a.txt", "_www/x.zip", 5},
      {"_doc/a.txt", "/tmp/x.zip", 5},
      {"_doc/a.txt", "_doc/old.zip", 1},
  };
  int index = 0;
  for (const auto& c : cases) {
    // errorCode returns 0 unless the list holds exactly one answer, so the cases must not share an
    // id.
    std::string callbackId = "cb" + std::to_string(index++);
    app_.call("Zip.compress", Json{c.source, c.archive, callbackId});
    EXPECT_EQ(errorCode(app_.results(callbackId)), c.code) << c.source << " -> " << c.archive;
  }
  EXPECT_EQ(readText(doc() / "old.zip"), "keep me");
  // A refused call may not leave a new, empty archive behind, which its code would not reveal.
  EXPECT_FALSE(fs::exists(doc() / "x.zip"));
  EXPECT_FALSE(fs::exists(www() / "x.zip"));
}

TEST_F(NXZipArchiveTest, DecompressRefusesReadOnlyTargetsAndCorruptArchives) {
  // The four leading bytes are the signature of a zip local file header, so the file starts like
  // an archive but has no directory of entries.
  writeText(doc() / "corrupt.zip", "PK\x03\x04 this is no archive");
  ArchiveWriter(doc() / "good.zip").file("a.txt", "A").close();
  std::string truncated = readText(doc() / "good.zip");
  // A zip keeps its central directory at the end. The first half therefore still begins correctly
  // but has lost the list of entries.
  writeText(doc() / "truncated.zip", truncated.substr(0, truncated.size() / 2));
  // The archive is intact here, so the error can come from the target alone.
  EXPECT_EQ(decompress("_doc/good.zip", "_www/unpacked"), failure(5, "Unknown error"));
  const char* broken[] = {"_doc/corrupt.zip", "_doc/truncated.zip", "_doc/missing.zip",
                          "/etc/hostname"};
  for (const char* archive : broken) {
    app_.call("Zip.decompress", Json{archive, "_doc/unpacked", archive});
    EXPECT_EQ(errorCode(app_.results(archive)), 4) << archive;
  }
  EXPECT_FALSE(fs::exists(doc() / "unpacked"));
  EXPECT_FALSE(fs::exists(www() / "unpacked"));
}

TEST_F(NXZipArchiveTest, ZipSlipArchivesAreRefusedWithNothingWritten) {
  fs::path outside = app_.sandbox() / "evil.txt";
  // Seen from _doc/target/inner, "../evil.txt" names target/evil.txt. "sub/../../evil.txt" goes
  // down one folder and up two, which is the same file. The absolute name points straight into the
  // sandbox root.
  const struct {
    const char* label;
    std::string name;
  } cases[] = {
      {"parent", "../evil.txt"},
      {"deep parent", "sub/../../evil.txt"},
      {"absolute", outside.string()},
  };
  for (const auto& c : cases) {
    // The acceptable entry comes first: if entries were written as they are read, fine.txt would
    // already be in target/inner when the bad name is met.
    ArchiveWriter(doc() / "slip.zip").file("fine.txt", "fine").file(c.name, "evil").close();
    app_.call("Zip.decompress", Json{"_doc/slip.zip", "_doc/target/inner", c.label});
    EXPECT_EQ(errorCode(app_.results(c.label)), 4) << c.label;
    EXPECT_FALSE(fs::exists(doc() / "target/evil.txt")) << c.label;
    EXPECT_FALSE(fs::exists(doc() / "evil.txt")) << c.label;
    EXPECT_FALSE(fs::exists(outside)) << c.label;
    EXPECT_FALSE(fs::exists(doc() / "target/inner")) << c.label;
  }
  // No staging folder is left beside the target either.
  EXPECT_TRUE(fs::is_empty(doc() / "target"));
}

TEST_F(NXZipArchiveTest, LinkEntriesAreNotCreatedAndExistingLinksAreNotWrittenThrough) {
  fs::path outside = app_.sandbox() / "outside.txt";
  writeText(outside, "untouched");
  fs::create_directories(doc() / "target");
  // Opening target/a.txt for writing would follow this link and change outside.txt.
  fs::create_symlink(outside, doc() / "target/a.txt");
  writeText(doc() / "target/kept.txt", "kept");
  // If the link entry were created, "escape/x.txt" would be written through it and appear as x.txt
  // in the sandbox root.
  ArchiveWriter(doc() / "links.zip")
      .link("escape", app_.sandbox().string())
      .file("escape/x.txt", "through the link?")
      .file("a.txt", "new")
      .close();
  EXPECT_EQ(decompress("_doc/links.zip", "_doc/target"), success(0));
  EXPECT_EQ(readText(outside), "untouched");
  EXPECT_FALSE(fs::exists(app_.sandbox() / "x.txt"));
  EXPECT_FALSE(fs::is_symlink(doc() / "target/escape"));
  // With outside.txt unchanged, "new" in a.txt means the link gave way to a regular file. "escape"
  // is an ordinary folder, there because x.txt needs it.
  EXPECT_EQ(treeOf(doc() / "target"),
            (std::map<std::string, std::string>{{"a.txt", "new"},
                                                {"escape", "/"},
                                                {"escape/x.txt", "through the link?"},
                                                {"kept.txt", "kept"}}));
}

TEST_F(NXZipArchiveTest, ExtractionOverwritesFilesAndKeepsOthers) {
  writeText(doc() / "target/a.txt", "old");
  writeText(doc() / "target/other.txt", "other");
  // No entry is written for "sub" itself; the folder expected below follows from the path of
  // b.txt.
  ArchiveWriter(doc() / "new.zip").file("a.txt", "new").file("sub/b.txt", "B").close();
  EXPECT_EQ(decompress("_doc/new.zip", "_doc/target"), success(0));
  EXPECT_EQ(treeOf(doc() / "target"),
            (std::map<std::string, std::string>{
                {"a.txt", "new"}, {"other.txt", "other"}, {"sub", "/"}, {"sub/b.txt", "B"}}));
}

// The makers differ in what they store: Python's zipfile keeps only permission bits (no file
// type) and deflates; `zip -r` stores full Unix modes.
TEST_F(NXZipArchiveTest, ArchivesOfCommonMakersOverwriteAnExistingFolder) {
  for (const char* maker : {"python-zipfile.zip", "zip-r.zip"}) {
    // Without a fresh start, the files from the first maker's archive would satisfy the checks for
    // the second.
    fs::remove_all(doc() / "target");
    writeText(doc() / "target/a.txt", "old");
    // made.zip is still there on the second pass, and copy_file reports an error for an existing
    // destination unless told to overwrite.
    fs::copy_file(fixtures::fixturePath(std::string("zip/") + maker), doc() / "made.zip",
                  fs::copy_options::overwrite_existing);
    app_.call("Zip.decompress", Json{"_doc/made.zip", "_doc/target", maker});
    EXPECT_EQ(app_.results(maker), success(0)) << maker;
    EXPECT_EQ(treeOf(doc() / "target"),
              (std::map<std::string, std::string>{
                  {"a.txt", "new a\n"}, {"d", "/"}, {"d/b.txt", "new b\n"}}))
        << maker;
  }
}

TEST_F(NXZipArchiveTest, AFileWhereTheArchiveHasAFolderFailsBeforeAnythingMoves) {
  writeText(doc() / "target/a.txt", "old");
  writeText(doc() / "target/sub", "a file, not a folder");
  // a.txt stands before the clash, so an extraction straight into the target would have replaced
  // it by the time sub/b.txt fails.
  ArchiveWriter(doc() / "clash.zip").file("a.txt", "new").file("sub/b.txt", "B").close();
  EXPECT_EQ(errorCode(decompress("_doc/clash.zip", "_doc/target")), 4);
  EXPECT_EQ(readText(doc() / "target/a.txt"), "old");
}

class NXZipLimitsTest : public NXZipArchiveTest {
 protected:
  NXZipLimitsTest()
      : NXZipArchiveTest(Json{{"zipMaxExtractEntries", 3}, {"zipMaxExtractBytes", 1000}}) {}
};

TEST_F(NXZipLimitsTest, ArchivesOverTheSettingsFailAndLeaveNoPartialFiles) {
  writeText(doc() / "target/a.txt", "old");
  // The accepted case lies exactly on the byte limit: 3 + 997 = 1000. Each refused case breaks one
  // limit alone: four empty files exceed three entries with no bytes, and 5 + 1001 = 1006 bytes
  // come from just two entries.
  const struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;
    long code;
  } cases[] = {
      {"within", {{"a.txt", "new"}, {"b.txt", std::string(997, 'b')}}, 0},
      {"too many", {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}}, 4},
      {"too big", {{"a.txt", "newer"}, {"big", std::string(1001, 'x')}}, 4},
  };
  for (const auto& c : cases) {
    ArchiveWriter writer(doc() / "limits.zip");
    for (const auto& [name, data] : c.files) writer.file(name, data);
    writer.close();
    app_.call("Zip.decompress", Json{"_doc/limits.zip", "_doc/target", c.label});
    // For the accepted case errorCode returns 0, which it would also do without an answer; the
    // check on a.txt below confirms that the extraction took place.
    EXPECT_EQ(errorCode(app_.results(c.label)), c.code) << c.label;
  }
  // "new" comes from the first case. "newer" would mean that the oversized archive had replaced
  // a.txt before it was refused.
  EXPECT_EQ(readText(doc() / "target/a.txt"), "new");
  EXPECT_FALSE(fs::exists(doc() / "target/1"));
  EXPECT_FALSE(fs::exists(doc() / "target/big"));
}

}  // namespace
