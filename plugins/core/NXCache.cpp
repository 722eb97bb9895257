/*
 * Empties the app's caches and measures their size for the page. clear() does its work on the
 * calling thread and answers once it is done, while calculate() walks the folder on a background
 * queue and returns to the main queue to answer. Neither reports file errors to the page.
 */
#include "plugins/core/NXCache.h"

#include <cstdint>
#include <filesystem>

#include "host/KJFSUtil.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSURLCache.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXCache) {
  builder.action<&NXCache::clear>("clear:").action<&NXCache::calculate>("calculate:");
}

namespace fs = std::filesystem;

namespace {
constexpr const char* kClearedAnswer = "sucess";

std::string callbackIdOf(const Ref<NXMethod>& method) {
  return NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
}

// Empty when the system names no such folder; callers must test for that before using it as a
// path.
std::string firstUserFolder(NSSearchPathDirectory directory) {
  auto folders = NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true);
  return folders.empty() ? "" : folders.front();
}

// Folders that cannot be removed or made are passed over: the answer stays the same.
void emptyFolder(const std::string& path) {
  // The error_code forms report file system failures without throwing. The folder itself goes too,
  // so it is made again for whoever writes there next.
  std::error_code ignored;
  fs::remove_all(path, ignored);
  fs::create_directories(path, ignored);
}
}  // namespace

const std::string& NXCache::cacheFileName() {
  // Looked up once and then kept; an empty result is not kept, so the next call tries again.
  if (cacheFileName_.empty()) {
    std::string library = firstUserFolder(NSLibraryDirectory);
    if (!library.empty()) cacheFileName_ = (fs::path(library) / "Caches").string();
  }
  return cacheFileName_;
}

void NXCache::clear(Ref<NXMethod> method) {
  if (method == nullptr) return;
  NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies();
  NSURLCache::sharedURLCache()->removeAllCachedResponses();
  if (!cacheFileName().empty()) emptyFolder(cacheFileName());
  sendResult(callbackIdOf(method), MVRPluginResult::resultWithStatus_messageAsString(
                                       MVRCommandStatus::OK, kClearedAnswer));
}

void NXCache::calculate(Ref<NXMethod> method) {
  if (method == nullptr) return;
  // Holds the plugin through both queue hops, so it still exists when the answer is sent.
  auto strong = std::static_pointer_cast<NXCache>(self());
  std::string callbackId = callbackIdOf(method);
  dispatch_async(
      dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [strong, callbackId] {
        std::string folder = firstUserFolder(NSCachesDirectory);
        // Both counts are required by the call below but are not part of the answer.
        std::int64_t dirs = 0;
        std::int64_t files = 0;
        // The whole 64-bit count: a low 32-bit word misreports caches past 2 GiB.
        std::int64_t size = folder.empty() ? 0
                                           : KJFSUtil::folderSizeAtPath_deep_dirCount_fileCount(
                                                 folder, true, dirs, files);
        // Only the disk walk belongs off the main thread; the result is sent from the main queue.
        // A missing folder still gets an answer, with size 0.
        dispatch_async(dispatch_get_main_queue(), [strong, callbackId, size] {
          strong->sendResult(callbackId, MVRPluginResult::resultWithStatus_messageAsInt(
                                             MVRCommandStatus::OK, static_cast<long>(size)));
        });
      });
}
