// The file module's information actions: digests, image information (local and downloaded)
// and audio and video information.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "plugins/core/files/NXFileInfoRecord.h"
#include "tests/platform/media/TestClip.h"
#include "tests/plugins/core/files/FileTestFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Runs the command through the shell and returns its output up to the first space. md5sum and
// sha1sum print the digest, then blanks and the path, so the digest is what remains. A pipe that
// cannot be opened gives an empty string, which no digest equals, so the comparison fails.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out.substr(0, out.find(' '));
}

std::string randomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

std::string asText(const ImageBytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class NXFileInfoTest : public FileTest {
 protected:
  Json fileInfo(Json options) { return call("getFileInfo", std::move(options)); }
  // Each request gets its own callback id, img1, img2 and so on, so a test that asks several times
  // reads just the results of its latest request. More than one result for an id fails the test;
  // none gives null.
  Json imageInfo(const std::string& source, Json target = Json()) {
    const std::string callbackId = "img" + std::to_string(++images_);
    app_.call("File.getImageInfo", Json{callbackId, source, std::move(target)});
    Json results = app_.results(callbackId);
    EXPECT_LE(results.size(), 1u);
    return results.empty() ? Json() : results[0];
  }
  // Only a failure, status 2, is read as having an object with a text for its message; other
  // answers give an empty string. The answer must be an object, as value() throws on null.
  static std::string messageOf(const Json& answer) {
    return answer.value("status", 0) == 2 ? answer["message"].value("message", "") : "";
  }

 private:
  int images_ = 0;
};

// ---- digests

TEST_F(NXFileInfoTest, DigestsFollowTheAlgorithmWord) {
  put(doc_ + "/abc.txt", "abc");
  put(doc_ + "/empty.txt", "");
  const struct {
    std::string file;
    // null means that the option is left out. In these rows only sha1, in upper or lower case,
    // selects SHA-1; sha256 and the number 1 get the MD5 digest, just as a missing word does.
    Json algorithm;
    std::string digest;
  } cases[] = {
      {"abc.txt", nullptr, "900150983cd24fb0d6963f7d28e17f72"},
      {"abc.txt", "md5", "900150983cd24fb0d6963f7d28e17f72"},
      {"abc.txt", "sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abc.txt", "SHA1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abc.txt", "sha256", "900150983cd24fb0d6963f7d28e17f72"},
      {"abc.txt", 1, "900150983cd24fb0d6963f7d28e17f72"},
      {"empty.txt", "sha1", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"empty.txt", "md5", "d41d8cd98f00b204e9800998ecf8427e"},
  };
  for (const auto& c : cases) {
    Json options{{"filePath", "_doc/" + c.file}};
    if (!c.algorithm.is_null()) options["digestAlgorithm"] = c.algorithm;
    const auto size = static_cast<std::uint64_t>(fs::file_size(doc_ + "/" + c.file));
    EXPECT_EQ(fileInfo(options), ok(Json{{"digest", c.digest}, {"size", size}})) << options.dump();
  }
}

TEST_F(NXFileInfoTest, AFileOfSeveralReadsMatchesTheSystemTools) {
  const std::string path = doc_ + "/big.bin";
  // The size is 3,145,745 bytes. Being odd, it is no multiple of a power of two, so reading in
  // blocks of such a size ends with a short one, which must not be digested as a full block.
  put(path, randomBytes(3 * 1024 * 1024 + 17));
  const Json md5 = fileInfo({{"filePath", "_doc/big.bin"}});
  const Json sha1 = fileInfo({{"filePath", "_doc/big.bin"}, {"digestAlgorithm", "sha1"}});
  EXPECT_EQ(md5["message"]["digest"], commandOutput("md5sum '" + path + "'"));
  EXPECT_EQ(sha1["message"]["digest"], commandOutput("sha1sum '" + path + "'"));
  EXPECT_EQ(md5["message"]["size"], 3 * 1024 * 1024 + 17);
}

TEST_F(NXFileInfoTest, FilesThatCannotBeDigestedAnswerAnError) {
  fs::create_directories(doc_ + "/folder");
  put(outside_ + "/secret.txt", "x");
  // A refused path, a path that is no string and options that are no object share the code 257; 4
  // and -1 come only after the path has been accepted.
  const struct {
    Json options;
    long code;
  } cases[] = {
      {{{"filePath", "_doc/missing.bin"}}, 4},          // the attribute read: no such file
      {{{"filePath", "_doc/folder"}}, -1},              // attributes, but no bytes to stream
      {{{"filePath", outside_ + "/secret.txt"}}, 257},  // refused before the disk is read
      {{{"filePath", "../../outside/secret.txt"}}, 257},
      {{{"filePath", 5}}, 257},
      {Json::array({"_doc/a"}), 257},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codeOf(fileInfo(c.options)), c.code) << c.options.dump();
  }
}

// ---- images

TEST_F(NXFileInfoTest, LocalImagesAnswerTheirSizeOrientationAndFormat) {
  put(doc_ + "/a.png", asText(fixtures::halvesFile(40, 20, ".png")));
  put(doc_ + "/a.jpg", asText(fixtures::halvesFile(40, 20, ".jpg")));
  put(doc_ + "/a.gif", asText(fixtures::halvesFile(40, 20, ".gif")));
  put(doc_ + "/a.webp", asText(fixtures::halvesFile(40, 20, ".webp")));
  put(doc_ + "/turned.jpg", asText(fixtures::fileBytes("images/orientation6.jpg")));
  put(doc_ + "/a.heic", asText(fixtures::fileBytes("images/halves.heic")));
  const struct {
    std::string file;
    double width, height;
    // The type names the format and not the extension: a.jpg answers jpeg.
    std::string orientation, type;
  } cases[] = {
      {"a.png", 40, 20, "up", "png"},          {"a.jpg", 40, 20, "up", "jpeg"},
      {"a.gif", 40, 20, "up", "gif"},          {"a.webp", 40, 20, "up", "webp"},
      {"turned.jpg", 16, 32, "right", "jpeg"}, {"a.heic", 64, 32, "up", "heic"},
  };
  for (const auto& c : cases) {
    const Json answer = imageInfo("_doc/" + c.file);
    EXPECT_EQ(answer, ok(Json{{"path", "file://" + doc_ + "/" + c.file},
                              {"width", c.width},
                              {"height", c.height},
                              {"orientation", c.orientation},
                              {"type", c.type}}))
        << c.file;
  }
}

TEST_F(NXFileInfoTest, ANonImageOrARefusedPathCannotBeRead) {
  put(doc_ + "/notes.txt", "plain text");
  // These are the eight signature bytes of a PNG with no chunks behind them, so recognising the
  // format is not enough; the picture has to be read.
  put(doc_ + "/broken.png", "\x89PNG\r\n\x1A\n but nothing after");
  put(outside_ + "/a.png", asText(fixtures::halvesFile(8, 8, ".png")));
  for (const Json& source : {Json("_doc/notes.txt"), Json("_doc/broken.png"), Json("_doc/none.png"),
                             Json(outside_ + "/a.png"), Json(3), Json()}) {
    const Json answer = imageInfo(source.is_string() ? source.get<std::string>() : "");
    EXPECT_EQ(codeOf(answer), -1) << source.dump();
    EXPECT_EQ(messageOf(answer), "Failed to read picture information") << source.dump();
  }
}

TEST_F(NXFileInfoTest, ADownloadedImageIsSavedWhereThePageSaid) {
  LoopbackHttpServer server;
  const ImageBytes png = fixtures::halvesFile(30, 10, ".png");
  server.route("/a.png", LoopbackHttpServer::Response{.body = asText(png)});
  server.route("/missing.png", LoopbackHttpServer::Response{.status = 404, .body = "no"});

  const Json saved = imageInfo(server.url("/a.png"), "_doc/got/a.png");
  EXPECT_EQ(saved, ok(Json{{"path", "file://" + doc_ + "/got/a.png"},
                           {"width", 30.0},
                           {"height", 10.0},
                           {"orientation", "up"},
                           {"type", "png"}}));
  EXPECT_EQ(contents(doc_ + "/got/a.png"), asText(png));

  // Without a target the download still answers with a record, but there is no saved file to name,
  // so its path is empty.
  EXPECT_EQ(imageInfo(server.url("/a.png"))["message"]["path"], "");

  // The reply has a body, but status 404 makes it a failure, and the body must not end up in the
  // target file.
  const Json missing = imageInfo(server.url("/missing.png"), "_doc/missing.png");
  EXPECT_EQ(codeOf(missing), -1);
  EXPECT_EQ(messageOf(missing), "Failed to download image");
  EXPECT_FALSE(exists(doc_ + "/missing.png"));
}

TEST_F(NXFileInfoTest, ATargetThatMayNotBeWrittenFetchesNothing) {
  LoopbackHttpServer server;
  server.route("/a.png",
               LoopbackHttpServer::Response{.body = asText(fixtures::halvesFile(8, 8, ".png"))});
  for (const std::string& target :
       std::vector<std::string>{"_www/a.png", outside_ + "/a.png", "../../outside/b.png"}) {
    EXPECT_EQ(codeOf(imageInfo(server.url("/a.png"), target)), -1) << target;
  }
  // No request reached the server, which shows that the target is checked before the download
  // starts and not when the file is saved.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(exists(outside_ + "/a.png"));
}

TEST(NXFileInfoDownloadLimits, AnImageBeyondTheSizeCapFails) {
  // The cap is a setting handed to the application, so this test builds its own TestApp instead of
  // using the fixture. The 64 by 64 PNG must stay larger than 100 bytes, or the test would no
  // longer reach the limit.
  TestApp app(Json{{"File", "NXFile"}}, Json{{"imageDownloadMaxBytes", 100}});
  LoopbackHttpServer server;
  server.route("/big.png",
               LoopbackHttpServer::Response{.body = asText(fixtures::halvesFile(64, 64, ".png"))});
  app.call("File.getImageInfo", Json{"img", server.url("/big.png"), "_doc/big.png"});
  const Json results = app.results("img");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["message"]["message"], "Failed to download image");
  EXPECT_FALSE(fs::exists(app.context()->appInfo()->documentPath() + "/big.png"));
}

// ---- audio and video

TEST(NXFileInfoRecordTable, OrientationAndDataRate) {
  const struct {
    // The first four numbers are the turn, the last two a shift. A turn in between, such as 0.7,
    // 0.7, matches none of the quarter turns and counts as up.
    CGAffineTransform transform;
    const char* orientation;
  } turns[] = {
      {{0, 1, -1, 0, 120, 0}, "right"},    {{0, -1, 1, 0, 0, 160}, "left"},
      {{1, 0, 0, 1, 0, 0}, "up"},          {{-1, 0, 0, -1, 160, 120}, "down"},
      {{0.7, 0.7, -0.7, 0.7, 0, 0}, "up"},
  };
  for (const auto& t : turns) {
    EXPECT_STREQ(NXFileInfoRecord::orientationOf(t.transform), t.orientation);
  }
  // The expected values need the rate rounded to whole bits before the division, which then drops
  // the rest: 127,999.6 becomes 128,000 and then 128, but 999.4 becomes 999 and then 0. Rounding
  // the quotient instead would give 1 for the latter.
  EXPECT_EQ(NXFileInfoRecord::kilobitsPerSecond(128'400), 128);
  EXPECT_EQ(NXFileInfoRecord::kilobitsPerSecond(127'999.6), 128);
  EXPECT_EQ(NXFileInfoRecord::kilobitsPerSecond(999.4), 0);
  EXPECT_EQ(NXFileInfoRecord::kilobitsPerSecond(std::nan("")), 0);
}

TEST_F(NXFileInfoTest, AVideoAnswersItsTracksPropertiesAndMetadata) {
  // In an MP4 matrix 65536 stands for 1 and, in the last place, 1 << 30 does, so this one is the
  // quarter turn 0, 1, -1, 0, listed as right in the table above. It swaps the sides: a 160 by 120
  // picture answers as 120 by 160. The 45 frames at 30 a second last 1.5 s.
  const TestClip clip{
      .width = 160,
      .height = 120,
      .frames = 45,
      .displayMatrix = std::array<int32_t, 9>{0, 65536, 0, -65536, 0, 0, 0, 0, 1 << 30},
      .tags = {{"title", "Harbour"}, {"artist", "Ana"}, {"album", "Coast"}}};
  ASSERT_EQ(clip.write(doc_ + "/turned.mp4"), "");
  const Json answer = call("getVideoInfo", {{"filePath", "_doc/turned.mp4"}});
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  const Json& record = answer["message"];
  EXPECT_EQ(record["duration"], 2.0);  // 1.5 s raised to a whole second
  const Json& tags = record["com.apple.itunes"];
  EXPECT_EQ(tags["title"], "Harbour");
  EXPECT_EQ(tags["artist"], "Ana");
  EXPECT_EQ(tags["albumName"], "Coast");
  EXPECT_EQ(record["size"], fs::file_size(doc_ + "/turned.mp4"));
  EXPECT_EQ(record["orientation"], "right");
  EXPECT_EQ(record["width"], 120.0);
  EXPECT_EQ(record["height"], 160.0);
  EXPECT_EQ(record["resolution"], "160*120");
  EXPECT_EQ(record["type"], "video/mp4");
  EXPECT_EQ(record["fps"], 30.0);
  EXPECT_TRUE(record["bps"].is_number_integer());
}

TEST_F(NXFileInfoTest, AnAudioFileAnswersOnlyDurationMetadataAndSize) {
  ASSERT_EQ((TestClip{.frames = 30, .video = false}.write(doc_ + "/tone.m4a")), "");
  const Json answer = call("getAudioInfo", {{"filePath", "_doc/tone.m4a"}});
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  // Collecting the keys in their stored order lets one comparison check both which keys there are
  // and how they are ordered.
  Json keys = Json::array();
  for (const auto& [key, value] : answer["message"].items()) keys.push_back(key);
  // The muxer's own "encoder" tag is the one common key such a file carries.
  EXPECT_EQ(keys, (Json{"duration", "com.apple.itunes", "size"}));
  const double duration = answer["message"]["duration"];
  EXPECT_GE(duration, 1.0);
  EXPECT_EQ(duration, std::ceil(duration));
}

// The code -5 is for a file that was reached but holds no media. A missing file, a refused path, a
// path that is no string and options that are no object answer -4.
TEST_F(NXFileInfoTest, FilesThatAreNoMediaAnswerErrors) {
  put(doc_ + "/notes.txt", "not media");
  put(outside_ + "/clip.mp4", "x");
  const struct {
    Json options;
    long code;
  } cases[] = {
      {{{"filePath", "_doc/none.mp4"}}, -4},
      {{{"filePath", outside_ + "/clip.mp4"}}, -4},
      {{{"filePath", 7}}, -4},
      {Json("_doc/notes.txt"), -4},
      {{{"filePath", "_doc/notes.txt"}}, -5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codeOf(call("getAudioInfo", c.options)), c.code) << c.options.dump();
  }
}

}  // namespace
