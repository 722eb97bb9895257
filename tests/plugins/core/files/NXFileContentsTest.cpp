// Metadata, reading, writing and truncating.
#include <sys/stat.h>

#include "platform/foundation/Base64.h"
#include "tests/plugins/core/files/FileTestFixture.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Seconds times 1000 plus nanoseconds divided by a million, so 12 s and 500000000 ns give 12500.
// Fractions of a millisecond are kept, because the answer is compared exactly.
double modifiedMillis(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return static_cast<double>(info.st_mtim.tv_sec) * 1000.0 +
         static_cast<double>(info.st_mtim.tv_nsec) / 1e6;
}

// Bytes 0..255 repeated: every offset shows where it came from.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The values run through 0 to 250 and repeat every 251 bytes, for example byte 36 is 252 % 251 =
  // 1. As 251 does not divide a power of two, a block shifted by a whole megabyte does not match
  // its neighbour.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

class FileContents : public FileTest {
 protected:
  // Each file has one property to test: bad.txt is not valid UTF-8, noext has no type, folder.txt
  // is a directory with a file's name, and secret.txt lies outside the four roots.
  void SetUp() override {
    put(doc_ + "/six.txt", "abcdef");
    put(doc_ + "/empty.txt", "");
    put(doc_ + "/bad.txt", "ok\xff\xfe");
    put(doc_ + "/noext", "abc");
    fs::create_directories(doc_ + "/folder.txt");
    put(outside_ + "/secret.txt", "secret");
  }
};

// Without the recursive flag only the direct contents count: one.txt with 5 bytes and the folder
// sub. With it, two.txt adds 3 bytes and deeper adds a second folder, which gives 8, 2 and 2. A
// path outside the roots answers 4 whether or not it exists, so the answer does not reveal which.
TEST_F(FileContents, GetMetadataMeasuresOffTheMainThreadAndCounts) {
  put(doc_ + "/m/one.txt", "12345");
  put(doc_ + "/m/sub/two.txt", "123");
  fs::create_directories(doc_ + "/m/sub/deeper");
  struct Case {
    Json arguments;
    Json expected;  // {size, directoryCount, fileCount}, or the error code
  } cases[] = {
      {Json{doc_ + "/m"}, Json{5, 1, 1}},
      {Json{doc_ + "/m/", true}, Json{8, 2, 2}},
      {Json{doc_ + "/m", 1}, Json{8, 2, 2}},
      {Json{doc_ + "/six.txt"}, Json{6, 0, 0}},
      {Json{doc_ + "/none"}, 1},
      {Json{outside_}, 4},
      {Json{outside_ + "/none"}, 4},
      {Json::array(), 4},
  };
  for (const auto& c : cases) {
    Json answer = call("getMetadata", c.arguments);
    if (c.expected.is_number()) {
      EXPECT_EQ(codeOf(answer), c.expected.get<long>()) << c.arguments;
      continue;
    }
    // The path is used just as it was passed, with its trailing slash in the second case.
    std::string path = c.arguments[0];
    EXPECT_EQ(answer, ok({{"lastModifiedDate", modifiedMillis(path)},
                          {"size", c.expected[0]},
                          {"directoryCount", c.expected[1]},
                          {"fileCount", c.expected[2]}}))
        << c.arguments;
  }
}

TEST_F(FileContents, GetFileMetadataDescribesFilesOnly) {
  const std::string six = doc_ + "/six.txt";
  EXPECT_EQ(call("getFileMetadata", Json{six}), ok({{"size", 6},
                                                    {"fullPath", six},
                                                    {"type", "text/plain"},
                                                    {"name", "six.txt"},
                                                    {"lastModifiedDate", modifiedMillis(six)}}));
  EXPECT_EQ(call("getFileMetadata", Json{"_doc/noext"})["message"]["type"], "");
  // The path comes back as the caller wrote it and is not resolved to the full one.
  EXPECT_EQ(call("getFileMetadata", Json{"_doc/noext"})["message"]["fullPath"], "_doc/noext");
  // A directory answers the same code as a missing file.
  EXPECT_EQ(codeOf(call("getFileMetadata", Json{doc_})), 1);
  EXPECT_EQ(codeOf(call("getFileMetadata", Json{doc_ + "/none.txt"})), 1);
  EXPECT_EQ(codeOf(call("getFileMetadata", Json{outside_ + "/secret.txt"})), 4);
  EXPECT_EQ(codeOf(call("getFileMetadata", Json{outside_ + "/none.txt"})), 4);
  EXPECT_EQ(call("getFileMetadata", Json{42}), Json());  // no path: no answer
}

// Both ends are included, so 2 to 4 of "abcdef" is "cde", and 4.9 is cut to 4. The end is clamped
// to the file, while a start that is negative or at the end gives empty text and no error. The
// 64-bit limits are there because end + 1 or end - start would overflow. Only the selected bytes
// are decoded: 0 to 1 of bad.txt reads "ok" although the whole file answers 5.
TEST_F(FileContents, ReadAsTextReadsInclusiveRangesClampedToTheFile) {
  const std::string six = doc_ + "/six.txt";
  struct Case {
    Json arguments;  // path, encoding, start, end
    Json expected;   // the text, or the error code
  } cases[] = {
      {Json{six}, "abcdef"},
      {Json{six, "utf-8", 2, 4}, "cde"},
      {Json{six, Json(), 2.0, 4.9}, "cde"},
      {Json{six, Json(), 0, 0}, "a"},
      {Json{six, Json(), 3, 1000}, "def"},
      {Json{six, Json(), 3, 9223372036854775807LL}, "def"},
      {Json{six, Json(), 5, 5}, "f"},
      {Json{six, Json(), 6, 10}, ""},  // start at the end
      {Json{six, Json(), -2, 3}, ""},  // negative start
      {Json{six, Json(), 4, 2}, ""},   // end before start
      {Json{six, Json(), -9223372036854775807LL - 1, 9223372036854775807LL}, ""},
      {Json{six, Json(), 2}, "abcdef"},  // a start alone reads it all
      {Json{six, Json(), "2", 4}, "abcdef"},
      {Json{doc_ + "/empty.txt"}, ""},
      {Json{doc_ + "/bad.txt"}, 5},
      {Json{doc_ + "/bad.txt", Json(), 0, 1}, "ok"},
      {Json{doc_ + "/none.txt"}, 1},
      {Json{doc_}, 1},
      {Json{outside_ + "/secret.txt"}, 4},
      {Json::array(), 4},
  };
  for (const auto& c : cases) {
    // A text in the table, even an empty one, stands for a successful answer. A number stays an
    // error code.
    Json expected = c.expected.is_string() ? ok(c.expected) : c.expected;
    expectAnswer(call("readAsText", c.arguments), expected, c.arguments.dump());
  }
}

// There is no encoding argument here, so the range starts one place earlier than in readAsText.
// The range rules are the same: 1 to 1 is "b", encoded as "Yg==". A file without a known type
// answers 5 even for readAsBase64, whose result does not contain the type.
TEST_F(FileContents, ReadAsDataURLAndBase64EncodeTheSelectedBytes) {
  const std::string six = doc_ + "/six.txt";
  struct Case {
    const char* action;
    Json arguments;  // path, start, end
    Json expected;
  } cases[] = {
      {"readAsDataURL", Json{six}, "data:text/plain;base64,YWJjZGVm"},
      {"readAsDataURL", Json{six, 2, 4}, "data:text/plain;base64,Y2Rl"},
      {"readAsDataURL", Json{doc_ + "/empty.txt"}, "data:text/plain;base64,"},
      {"readAsDataURL", Json{doc_ + "/noext"}, 5},
      {"readAsDataURL", Json{Json()}, 8},
      {"readAsDataURL", Json{doc_ + "/none.txt"}, 1},
      {"readAsDataURL", Json{outside_ + "/secret.txt"}, 4},
      {"readAsBase64", Json{six}, "YWJjZGVm"},
      {"readAsBase64", Json{six, 1, 1}, "Yg=="},
      {"readAsBase64", Json{six, 4, 100}, "ZWY="},
      {"readAsBase64", Json{six, 7, 9}, ""},
      {"readAsBase64", Json{doc_ + "/bad.txt"}, Base64::encode("ok\xff\xfe")},
      {"readAsBase64", Json{doc_ + "/noext"}, 5},
      {"readAsBase64", Json::array(), 8},
      {"readAsBase64", Json{doc_ + "/folder.txt"}, 1},
  };
  for (const auto& c : cases) {
    Json expected = c.expected.is_string() ? ok(c.expected) : c.expected;
    expectAnswer(call(c.action, c.arguments), expected,
                 std::string(c.action) + " " + c.arguments.dump());
  }
}

TEST_F(FileContents, Base64OfLargeFilesStreamsAcrossChunks) {
  // Base64 turns three bytes into four characters, so pieces encoded separately at other lengths
  // would leave padding in the middle. Comparing with the text encoded in one go shows that.
  const std::string bytes = pattern(5 * 1024 * 1024 + 7);
  put(doc_ + "/large.zip", bytes);
  // Compared with == inside EXPECT_TRUE, so a failure does not print megabytes of text.
  EXPECT_TRUE(call("readAsBase64", Json{doc_ + "/large.zip"}) == ok(Base64::encode(bytes)));
  EXPECT_TRUE(call("readAsBase64", Json{doc_ + "/large.zip", 1572863, 4000000}) ==
              ok(Base64::encode(bytes.substr(1572863, 4000000 - 1572863 + 1))));
}

// Whatever follows the written data is cut off: "xy" at 1 turns "abcd" into "axy", not "axyd". A
// position past the end fills the gap with zeros, and 3.7 counts as 3. The answer is the number of
// bytes, so "é" gives 2. A negative position answers 9, and data that is no text or no valid
// Base64 answers 11.
TEST_F(FileContents, WriteReplacesEverythingFromThePosition) {
  const std::string four = doc_ + "/four.txt";
  struct Case {
    const char* action;
    Json arguments;  // path, data, position
    Json expected;   // bytes written, or the error code
    std::string after;
  } cases[] = {
      {"write", Json{four, "xy", 1}, 2, "axy"},
      {"write", Json{four, "xy"}, 2, "xy"},
      {"write", Json{four, "é", 2}, 2, "ab\xc3\xa9"},
      {"write", Json{four, "z", 6}, 1, std::string("abcd\0\0z", 7)},
      {"write", Json{four, "", 2}, 0, "ab"},
      {"write", Json{four, "xy", -1}, 9, "abcd"},
      {"write", Json{four, 12, 0}, 11, "abcd"},
      {"write", Json{"_doc/four.txt", "q", 3.7}, 1, "abcq"},
      {"writeAsBinary", Json{four, "eHk=", 1}, 2, "axy"},
      {"writeAsBinary", Json{four, "AP8=", 0}, 2, std::string("\0\xff", 2)},
      {"writeAsBinary", Json{four, "not base64!", 0}, 11, "abcd"},
      {"writeAsBinary", Json{four, Json(), 0}, 11, "abcd"},
  };
  for (const auto& c : cases) {
    // Each case starts from "abcd" again, which is also what a refused write has to leave behind.
    put(four, "abcd");
    // The byte counts in the table reach at most 2 and the codes are 9 and 11, so comparing with 8
    // tells a count from a code. A longer write added here would need another test.
    expectAnswer(call(c.action, c.arguments),
                 c.expected.get<long>() > 8 ? c.expected : ok(c.expected),
                 std::string(c.action) + " " + c.arguments.dump());
    EXPECT_EQ(contents(four), c.after) << c.action << " " << c.arguments.dump();
  }
  put(www_ + "/w.txt", "w");
  struct Refusal {
    Json arguments;
    long code;
  } refusals[] = {
      {Json{doc_ + "/none.txt", "xy", 0}, 9},  // created first with getFile, never here
      {Json{doc_, "xy", 0}, 6},                // a root itself
      {Json{doc_ + "/folder.txt", "xy", 0}, 9},
      {Json{www_ + "/w.txt", "xy", 0}, 6},
      {Json{outside_ + "/secret.txt", "xy", 0}, 6},
      {Json{Json(), "xy", 0}, 1},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(codeOf(call("write", r.arguments)), r.code) << r.arguments;
  // A refused write must not have created the file on its way to the error.
  EXPECT_FALSE(exists(doc_ + "/none.txt"));
  EXPECT_EQ(contents(www_ + "/w.txt"), "w");
  EXPECT_EQ(contents(outside_ + "/secret.txt"), "secret");
}

// Keeps `size` bytes starting at the position and moves them to the front, so size 2 at 2 gives
// "cd". The answer is the number of bytes moved: size 6 at 4 moves "ef", answers 2 and fills up
// with four zeros. At 9 there is nothing to move, so it answers 0. Sizes and positions given as
// text count as 0.
TEST_F(FileContents, TruncateKeepsTheSelectedBytesAtTheFront) {
  const std::string six = doc_ + "/six.txt";
  struct Case {
    Json arguments;  // path, size, position
    Json expected;   // resulting offset, or the error code
    std::string after;
  } cases[] = {
      {Json{six, 3, 0}, 3, "abc"},
      {Json{six, 2, 2}, 2, "cd"},
      {Json{six, 0}, 0, ""},
      {Json{six, 6, 4}, 2, std::string("ef\0\0\0\0", 6)},  // grows with zeros to the size
      {Json{six, 2, 9}, 0, std::string("\0\0", 2)},
      {Json{six, -1, 0}, 9, "abcdef"},
      {Json{six, 2, -1}, 9, "abcdef"},
      {Json{six, "3", "1"}, 0, ""},
      {Json{"_doc/six.txt", 4, 1}, 4, "bcde"},
  };
  for (const auto& c : cases) {
    put(six, "abcdef");
    Json answer = call("truncate", c.arguments);
    // The offsets in this table are at most 4, so 9 and above can be read as an error code.
    expectAnswer(answer, c.expected.get<long>() >= 9 ? c.expected : ok(c.expected),
                 c.arguments.dump());
    EXPECT_EQ(contents(six), c.after) << c.arguments.dump();
  }
  put(www_ + "/w.txt", "w");
  // Here a missing file answers 1, while write answers 9 for it.
  EXPECT_EQ(codeOf(call("truncate", Json{doc_ + "/none.txt", 1, 0})), 1);
  EXPECT_EQ(codeOf(call("truncate", Json{doc_ + "/", 1, 0})), 6);
  fs::create_directories(doc_ + "/dir");
  EXPECT_EQ(codeOf(call("truncate", Json{doc_ + "/dir", 1, 0})), 9);
  EXPECT_EQ(codeOf(call("truncate", Json{www_ + "/w.txt", 0, 0})), 6);
  EXPECT_EQ(codeOf(call("truncate", Json{outside_ + "/secret.txt", 0, 0})), 6);
  EXPECT_FALSE(exists(doc_ + "/none.txt"));
  EXPECT_EQ(contents(outside_ + "/secret.txt"), "secret");
}

// Bytes 700001 to 2700000 move to 0 to 1999999. The two ranges overlap, so the blocks have to be
// moved from front to back or the source would be overwritten before it is read.
TEST_F(FileContents, TruncateMovesLargeRangesInPlace) {
  const std::string bytes = pattern(3 * 1024 * 1024 + 11);
  const std::string path = doc_ + "/large.zip";
  put(path, bytes);
  struct stat before {};
  ::stat(path.c_str(), &before);
  // Overlapping source and destination, across several one-megabyte moves.
  EXPECT_EQ(call("truncate", Json{path, 2000000, 700001}), ok(2000000));
  EXPECT_TRUE(contents(path) == bytes.substr(700001, 2000000));
  struct stat after {};
  ::stat(path.c_str(), &after);
  // The same inode shows that the file itself was changed and not replaced by a rewritten copy.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// Sends each of the 18 actions four kinds of unusable arguments. Every kind must give the action's
// one expected result, and at most one answer.
TEST_F(FileContents, MissingOrShortArgumentsAnswerTheirErrorOrNothing) {
  struct Case {
    const char* action;
    Json expected;  // the error code, a success's status, or null for no answer
  } cases[] = {
      {"requestFileSystem", "ok"},
      {"resolveLocalFileSystemURL", 5},
      {"getParent", 4},
      {"getFile", 4},
      {"getDirectory", 4},
      {"readEntries", 4},
      {"copyTo", 1},
      {"moveTo", 1},
      {"remove", 6},
      {"removeRecursively", 6},
      {"getMetadata", 4},
      {"getFileMetadata", Json()},
      {"readAsText", 4},
      {"readAsDataURL", 8},
      {"readAsBase64", 8},
      {"write", 11},
      {"writeAsBinary", 11},
      {"truncate", 6},
  };
  int calls = 0;
  for (const auto& c : cases) {
    // No value list, one of another kind, an empty one, values of the wrong kinds.
    for (const Json& values : {Json(), Json("not a list"), Json::array(), Json{Json::object()}}) {
      // A fresh id for every call keeps the answers of one call out of the results of another.
      const std::string callbackId = "short" + std::to_string(++calls);
      Json arguments{callbackId};
      // Null means that the list is left out altogether, so the action receives nothing but its
      // callback id. This needs callRaw, because call() always sends a list.
      if (!values.is_null()) arguments.push_back(values);
      callRaw(c.action, arguments);
      Json results = app_.results(callbackId);
      ASSERT_LE(results.size(), 1u) << c.action;
      if (c.expected.is_null()) {
        EXPECT_TRUE(results.empty()) << c.action;
      } else if (c.expected.is_string()) {
        // at() throws on an empty result, so an action that stays silent fails the test.
        EXPECT_EQ(results.at(0)["status"], 1) << c.action;
      } else {
        EXPECT_EQ(codeOf(results.at(0)), c.expected.get<long>()) << c.action << " " << values;
      }
    }
    // Without a callback id: nothing to answer, nothing to crash.
    callRaw(c.action, Json::array());
    // A number is no usable callback id, although valid-looking values follow it.
    callRaw(c.action, Json{42, Json{doc_ + "/scratch.txt"}});
  }
  // None of these calls, the removals and writes among them, may have touched an existing file.
  EXPECT_EQ(contents(doc_ + "/six.txt"), "abcdef");
}

}  // namespace
