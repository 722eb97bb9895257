// The document pick: the system picker over device/Files, the copies in the public downloads
// folder, and one answer per pick.
#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDocument.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/core/files/NXFilePick.h"
#include "tests/plugins/core/files/FileTestFixture.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Sets up a folder that plays the device's documents and a visible window for the picker to be
// presented on. A test starts a pick with choose(), acts with user() and reads the outcome with
// answers().
class NXFileChooseTest : public FileTest {
 protected:
  NXFileChooseTest() : files_((app_.sandbox() / "device/Files").string()) {
    UIApplication::resetForTesting();
    // This folder and the application object are shared by the whole process, so the destructor
    // has to undo both or the next test would inherit them.
    UIDocumentPickerViewController::setDocumentsFolder(files_);
    put(files_ + "/report.pdf", "%PDF report");
    put(files_ + "/notes.txt", "notes");
    put(files_ + "/.hidden", "never listed");
    put(files_ + "/Music/song.mp3", "ID3 song");
    // Stands beside paper.pdf.icloud and supplies what its download delivers. lost.doc.icloud has
    // no such partner, which is why its download fails.
    put(files_ + "/paper.pdf", "paper from the cloud");
    put(files_ + "/paper.pdf.icloud", "");
    put(files_ + "/lost.doc.icloud", "");
    window_ = objc_new<UIWindow>();
    window_->setFrame(CGRectMake(0, 0, 390, 844));
    root_ = objc_new<UIViewController>();
    window_->setRootViewController(root_);
    // The picker needs a window on screen. The last fixture test hides it to get the failure.
    window_->makeKeyAndVisible();
  }
  ~NXFileChooseTest() override {
    UIDocumentPickerViewController::setDocumentsFolder("");
    window_ = nullptr;
    root_ = nullptr;
    UIApplication::resetForTesting();
  }

  void choose(const std::string& callbackId, Json options) {
    app_.call("File.chooseFile", Json{callbackId, std::move(options)});
  }
  // Acts as the user, then lets the copies finish (cloud downloads take a second).
  void user(const std::vector<Json>& lines) {
    for (const Json& line : lines) {
      UIUserSimulator::perform(line);
      // The picker has to finish each tap before the next one. A file inside Music, for example,
      // can be tapped only after the folder has opened.
      app_.runUntilIdle();
    }
    app_.advance(2);
    app_.runUntilIdle();
  }
  Json answers(const std::string& callbackId) { return app_.results(callbackId); }
  // The answer lists copies in the downloads folder named by the patterns, in order: a "*"
  // stands for the unique-name rule's number ("notes_*.txt").
  void expectCopies(const Json& answer, std::vector<std::string> patterns,
                    const std::string& label) const {
    // A fatal check here leaves only this helper, so the calling test goes on with its next case.
    ASSERT_EQ(answer.value("status", 0), 1) << label << answer.dump();
    const Json& files = answer["message"]["files"];
    ASSERT_EQ(files.size(), patterns.size()) << label << answer.dump();
    // Copies are compared position by position, so the order of the picks is tested along with the
    // names.
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      const fs::path path = files[i].get<std::string>();
      EXPECT_EQ(path.parent_path(), fs::path(downloads_)) << label;
      EXPECT_TRUE(nameMatches(path.filename().string(), patterns[i]))
          << label << ": " << path << " is not " << patterns[i];
    }
  }
  static bool nameMatches(const std::string& name, const std::string& pattern) {
    const auto star = pattern.find('*');
    if (star == std::string::npos) return name == pattern;
    const std::string head = pattern.substr(0, star);
    const std::string tail = pattern.substr(star + 1);
    // The "<=" demands at least one character for the star and keeps head and tail from
    // overlapping. For "notes_*.txt" they take 6 + 4 = 10 characters: "notes_.txt" has 10 and is
    // refused, while "notes_7.txt" has 11 and passes with "7" as the number.
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) ||
        !name.ends_with(tail)) {
      return false;
    }
    const std::string number = name.substr(head.size(), name.size() - head.size() - tail.size());
    return number.find_first_not_of("0123456789") == std::string::npos;
  }

  const std::string files_;
  Ref<UIWindow> window_;
  Ref<UIViewController> root_;
};

TEST_F(NXFileChooseTest, CancellingAnswersCancel) {
  choose("p", {{"multiple", true}});
  // The picker must really be on screen before the tap, otherwise the cancel below would have
  // nothing to act on.
  ASSERT_NE(
      std::dynamic_pointer_cast<UIDocumentPickerViewController>(root_->presentedViewController()),
      nullptr);
  user({{{"tap", "Cancel"}}});
  EXPECT_EQ(answers("p"), Json::array({{{"status", 2},
                                        {"message", {{"code", 3}, {"message", "Cancel"}}},
                                        {"keepCallback", false}}}));
  EXPECT_EQ(root_->presentedViewController(), nullptr);
}

// All cases copy into one downloads folder, so later names depend on earlier rounds. Round 1
// leaves notes.txt there, which makes the copy in round 2 notes_*.txt. In that round notes.txt is
// marked, unmarked and marked again, so it moves behind song.mp3.
TEST_F(NXFileChooseTest, PicksAreCopiedIntoTheDownloadsFolder) {
  const struct {
    Json options;
    std::vector<Json> taps;
    std::vector<std::string> copies;  // empty: error 10
  } cases[] = {
      // One pick ends at the first file.
      {Json::object(), {{{"tap", "notes.txt"}}}, {"notes.txt"}},
      // Several, through a folder and back, in the order marked; a second tap unmarks.
      {{{"multiple", true}},
       {{{"tap", "report.pdf"}},
        {{"tap", "notes.txt"}},
        {{"tap", "Music"}},
        {{"tap", "song.mp3"}},
        {{"tap", "Back"}},
        {{"tap", "notes.txt"}},
        {{"tap", "notes.txt"}},
        {{"tap", "Open"}}},
       {"report_*.pdf", "song.mp3", "notes_*.txt"}},
      // A cloud document downloads first; its copy has the document's name.
      {Json::object(), {{{"tap", "paper.pdf.icloud"}}}, {"paper.pdf"}},
      // A cloud document that cannot be downloaded.
      {Json::object(), {{{"tap", "lost.doc.icloud"}}}, {}},
  };
  // Takes the name before any pick, so the copy of report.pdf has to get a number.
  put(downloads_ + "/report.pdf", "taken");
  int round = 0;
  for (const auto& c : cases) {
    const std::string callbackId = "p" + std::to_string(++round);
    choose(callbackId, c.options);
    user(c.taps);
    const Json got = answers(callbackId);
    ASSERT_EQ(got.size(), 1u) << c.options.dump() << got.dump();
    if (c.copies.empty()) {
      EXPECT_EQ(codeOf(got[0]), 10);
    } else {
      expectCopies(got[0], c.copies, c.options.dump());
    }
    if (round == 2) {
      // The first copy must hold the picked document and not the text "taken" that was already
      // there.
      EXPECT_EQ(contents(got[0]["message"]["files"][0].get<std::string>()), "%PDF report");
    }
  }
  EXPECT_EQ(contents(downloads_ + "/song.mp3"), "ID3 song");
  EXPECT_EQ(contents(downloads_ + "/paper.pdf"), "paper from the cloud");
}

// The requested name is percent-decoded and cut to its last component: "..%2F..%2Fx" becomes "x"
// and gets the ending ".unknow" because it has none. The first document takes the name and the
// second a numbered variant, even when it is of another type. The rows depend on their order: the
// empty name runs while notes.txt and report.pdf are still free, so the rows after it get numbers.
TEST_F(NXFileChooseTest, ARequestedNameIsCleanedAndMadeUniqueForEveryCopy) {
  const struct {
    Json name;
    std::string first;
    std::string second;
  } cases[] = {
      {"copy.txt", "copy.txt", "copy_*.txt"},
      {"..%2F..%2Fx", "x.unknow", "x_*.unknow"},
      {"a/b.txt", "b.txt", "b_*.txt"},
      {std::string("n\0ul.txt", 8), "nul.txt", "nul_*.txt"},
      // Refused names and names of other types fall back to the documents' own.
      {"", "notes.txt", "report.pdf"},
      {".", "notes_*.txt", "report_*.pdf"},
      {"%2E%2E", "notes_*.txt", "report_*.pdf"},
      {7, "notes_*.txt", "report_*.pdf"},
  };
  int round = 0;
  for (const auto& c : cases) {
    const std::string callbackId = "n" + std::to_string(++round);
    choose(callbackId, {{"multiple", true}, {"filename", c.name}});
    // notes.txt is marked first, so `first` in the table belongs to it and `second` to report.pdf.
    user({{{"tap", "notes.txt"}}, {{"tap", "report.pdf"}}, {{"tap", "Open"}}});
    const Json got = answers(callbackId);
    ASSERT_EQ(got.size(), 1u) << c.name.dump();
    expectCopies(got[0], {c.first, c.second}, c.name.dump());
  }
  // The decoded name "../../x" must not have led the copy out to the top of the sandbox.
  EXPECT_FALSE(exists(app_.sandbox().string() + "/x"));
}

TEST_F(NXFileChooseTest, EachPickAnswersItsOwnCallbackExactlyOnce) {
  // Two cloud documents that both fail: one error only.
  choose("both", {{"multiple", true}});
  user({{{"tap", "lost.doc.icloud"}}, {{"tap", "notes.txt"}}});
  // The file goes after it was marked and before Open, so its copy fails as well as the download
  // of lost.doc. Two failures in one pick must still give a single answer.
  fs::remove(files_ + "/notes.txt");
  user({{{"tap", "Open"}}});
  EXPECT_EQ(answers("both").size(), 1u);
  EXPECT_EQ(codeOf(answers("both")[0]), 10);

  // A download still running when the next pick begins and is cancelled.
  choose("older", Json::object());
  // Taps directly instead of through user(), which would move the clock on by two seconds and
  // finish the download before the second pick begins.
  UIUserSimulator::perform({{"tap", "paper.pdf.icloud"}});
  app_.runUntilIdle();
  choose("newer", Json::object());
  UIUserSimulator::perform({{"tap", "Cancel"}});
  // Only now does the older download complete. It must answer its own callback, although a newer
  // pick has been opened and cancelled in the meantime.
  app_.advance(2);
  app_.runUntilIdle();
  ASSERT_EQ(answers("older").size(), 1u);
  expectCopies(answers("older")[0], {"paper.pdf"}, "older");
  ASSERT_EQ(answers("newer").size(), 1u);
  EXPECT_EQ(codeOf(answers("newer")[0]), 3);
}

TEST_F(NXFileChooseTest, WithoutAScreenToShowThePickerThePickFails) {
  window_->setHidden(true);
  UIApplication::resetForTesting();
  choose("p", Json::object());
  // The answer is there right after the call, with no user step in between.
  ASSERT_EQ(answers("p").size(), 1u);
  EXPECT_EQ(codeOf(answers("p")[0]), 10);
}

// The name rule on its own, without a picker. No value means that the name is refused: nothing is
// left after the last slash ("dir/", "%2F"), or what is left is "." or "..". A broken escape such
// as "%zz" is kept as it stands.
TEST(NXFilePickNames, SafeNames) {
  const struct {
    std::string given;
    std::optional<std::string> safe;
  } cases[] = {
      {"report.pdf", "report.pdf"}, {"..%2F..%2Fx", "x"},   {"%2F", std::nullopt},
      {"", std::nullopt},           {".", std::nullopt},    {"..", std::nullopt},
      {"a/..", std::nullopt},       {"%zz.txt", "%zz.txt"}, {"dir/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NXFilePick::safeName(c.given), c.safe) << c.given;
}

}  // namespace
