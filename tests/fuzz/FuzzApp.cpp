/*
 * Prepares the world in which page-facing fuzz inputs run, and checks afterwards that they stayed
 * in it. The start step runs once: it loads the fixture documents into memory, makes a scratch
 * folder and plants the canary there. Each FuzzApp then fills a new sandbox from memory, points
 * the home directory at it and clears payment state. Its destructor lets pending work finish
 * before it looks at the canary. The scratch path and the documents are shared by all inputs, so
 * start has to come before the first FuzzApp.
 */
#include "tests/fuzz/FuzzApp.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "host/ZVPelvarHandleMediator.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/PropertyList.h"
#include "platform/payments/AlipaySDK.h"
#include "platform/payments/WXApi.h"
#include "tests/fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {
constexpr char kCanaryText[] = "outside every sandbox";

// The folder every sandbox of this process is made in; the canary sits beside them.
fs::path& scratchFolder() {
  static fs::path folder;
  return folder;
}

fs::path canaryFolder() {
  return scratchFolder() / "canary";
}

// Name -> bytes of the files each sandbox starts with.
std::map<std::string, std::string>& documents() {
  static std::map<std::string, std::string> files;
  return files;
}

// A file that cannot be opened reads as an empty string, so a missing canary file fails the
// comparison with its text.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parent folders are made first because a document's name may contain subfolders. The stream is a
// temporary, so the file is closed when the statement ends.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

FuzzApp::Json paymentInfo() {
  return {
      {"CFBundleURLTypes", {{{"CFBundleURLName", "alixpay"}, {"CFBundleURLSchemes", {"fuzzpay"}}}}},
      {"weixin", {{"appid", "wxfuzz"}, {"UniversalLinks", "https://fuzz.example/"}}}};
}

// The folder must hold exactly one entry, "keep", with its text unchanged, so a file added,
// removed or altered fails the run. A folder that cannot be listed sets the error and fails too.
void checkCanary() {
  std::error_code error;
  std::size_t entries = 0;
  for (auto it = fs::directory_iterator(canaryFolder(), error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    ++entries;
  }
  if (error || entries != 1 || readFile(canaryFolder() / "keep") != kCanaryText) {
    fuzzFail("a page reached a file outside its sandbox");
  }
}
}  // namespace

FuzzApp::Json FuzzApp::coreFeatures() {
  return Json{{"File", "NXFile"},
              {"Storage", "NXNStorage"},
              {"Navigator", "NXNavigator"},
              {"Cache", "NXCache"},
              {"Log", "NXLog"},
              {"XMLHttpRequest", "NXXHR"},
              {"Zip", "NXZip"},
              {"Accelerometer", "NXAccelerometer"},
              {"Proximity", "NXProximity"},
              {"Contacts", "NXContacts"},
              {"Payment",
               {{"class", "NXPlatbyManager"},
                {"extends", {{"alipay", "NXAlixPay"}, {"wxpay", "NXWXPay"}}}}},
              {"Audio", "NXAudio"},
              {"NativeUI", "NXNativeUI"},
              {"NativeObj", "NXNativeObj"},
              {"Camera", "NXCamera"},
              {"Gallery", "NXGallery"}};
}

void FuzzApp::start() {
  const char* fixtures = std::getenv("ORVO_FIXTURES");
  fs::path folder =
      fs::path(fixtures != nullptr ? fixtures : ORVO_SOURCE_FIXTURES) / "fuzz" / "documents";
  // With the error code, a missing fixtures folder gives an empty walk instead of an exception,
  // and the sandboxes then start without documents.
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file()) {
      // The key is the path relative to the folder, so "a/b.txt" lands in the same subfolder of
      // each sandbox.
      documents()[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
    }
  }
  std::string pattern = (fs::temp_directory_path() / "orvo-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so from here on pattern holds the real folder
  // name.
  if (::mkdtemp(pattern.data()) == nullptr) fuzzFail("cannot make a scratch folder");
  scratchFolder() = pattern;
  ::setenv("TMPDIR", pattern.c_str(), 1);  // the harness makes its sandboxes here
  writeFile(canaryFolder() / "keep", kCanaryText);
  // Registered after the first call of scratchFolder(), so at exit this handler runs before the
  // static path is destroyed.
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(scratchFolder(), ignored);
  });
}

FuzzApp::FuzzApp(Json features, Json settings) : app_(std::move(features), std::move(settings)) {
  // app_ is built before this body runs, so its sandbox and paths already exist.
  const fs::path documentFolder = app_.context()->appInfo()->documentPath();
  for (const auto& [name, bytes] : documents()) writeFile(documentFolder / name, bytes);
  // The sandbox is the device's root too, as in the application (the address book lives there).
  NSSetHomeDirectory(app_.sandbox().string());
  // Both payment channels configured; each input starts with no payment under way.
  PropertyList::writeFile(app_.context()->appInfo()->wwwPath() + "/Info.plist", paymentInfo(),
                          PropertyList::Format::xml);
  // These three keep their state outside app_, so a new application alone would not clear what the
  // last input left.
  AlipaySDK::resetForTesting();
  WXApi::resetForTesting();
  ZVPelvarHandleMediator::resetForTesting();
}

// The order matters: pending work finishes while home is still the sandbox, and the canary is read
// after the last write it could make. app_ itself is destroyed after this body.
FuzzApp::~FuzzApp() {
  settle();
  NSSetHomeDirectory("");
  checkCanary();
}

// The first run lets queued work set its timers, the advance makes them due, and the last run
// finishes what they queued.
void FuzzApp::settle(double seconds) {
  app_.runUntilIdle();
  app_.advance(seconds);
  app_.runUntilIdle();
}
