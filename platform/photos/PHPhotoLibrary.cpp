/*
 * Keeps an index of the device's photo folder and answers what the application may see of it.
 * Scans, change blocks and observer calls run one after another on the library's serial queue.
 * Fetches run on the caller's thread, copy rows out under the store lock, and asset fetches then
 * drop what the authorization status and the limited selection hide. The instance and that
 * selection sit in one process-wide record with its own lock. Scans that found a difference,
 * successful writes and new selections queue a notification behind the work already waiting.
 */
#include "platform/photos/PHPhotoLibrary.h"

#include <malloc.h>

#include <filesystem>
#include <utility>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/photos/PHAssetFlags.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHLibraryScanner.h"
#include "platform/photos/PHLibraryWriter.h"
#include "platform/photos/PHLimitedLibrarySheet.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"

namespace fs = std::filesystem;

OBJC_IMPLEMENT(PHPhotoLibrary) {}

namespace {
using Json = nlohmann::ordered_json;
// One permission entry serves both access levels; only the reading of its answer differs, in
// forLevel.
constexpr const char* kService = "photos";

// State kept apart from the instance: applyDeviceJSON can fill it before a library exists. Hold
// `lock` to read or write the other fields.
struct Shared {
  std::mutex lock;
  Ref<PHPhotoLibrary> library;
  std::set<std::string> limited;
  // Set when startIndexingWhenNeeded finds no photo folder, and taken once by sharedPhotoLibrary,
  // whose caller then starts the first scan.
  bool indexOnFirstUse = false;
};

Shared& shared() {
  // Allocated and not freed, so a queue block still running at process exit does not meet a
  // destroyed mutex or set.
  static Shared* state = new Shared;
  return *state;
}

// Set while a block of the library's queue runs: a fetch made from there (an observer's)
// must not wait for the scans queued behind it.
thread_local bool onLibraryQueue = false;
// The creation requests of the change block running on this thread, if any.
thread_local std::vector<Ref<PHAssetCreationRequest>>* currentChange = nullptr;

long statusOf(DevicePermissions::Status status) {
  switch (status) {
    case DevicePermissions::Status::restricted:
      return PHAuthorizationStatusRestricted;
    case DevicePermissions::Status::denied:
      return PHAuthorizationStatusDenied;
    case DevicePermissions::Status::authorized:
      return PHAuthorizationStatusAuthorized;
    case DevicePermissions::Status::limited:
      return PHAuthorizationStatusLimited;
    default:
      return PHAuthorizationStatusNotDetermined;
  }
}

// Limited access exists from system version 14, and only for read-write access.
long forLevel(long status, long accessLevel) {
  // Limited (4) with read-write access stays 4 on version 14 and becomes 3 on version 13; with
  // add-only access it becomes 3 on both. Other statuses pass unchanged.
  if (status != PHAuthorizationStatusLimited) return status;
  const bool limitedKnown = accessLevel == PHAccessLevelReadWrite &&
                            UIDeviceSettings::current().majorSystemVersion() >= 14;
  return limitedKnown ? status : PHAuthorizationStatusAuthorized;
}

void request(long accessLevel, PHPhotoLibrary::StatusHandler handler) {
  DevicePermissions::current().request(
      kService, [accessLevel, handler = std::move(handler)](DevicePermissions::Status status) {
        // A null handler still lets the permission request go ahead; only its answer is dropped.
        // Otherwise the handler is sent to a global queue, so it does not run inside the
        // permission callback.
        if (!handler) return;
        const long answer = forLevel(statusOf(status), accessLevel);
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [handler, answer] { handler(answer); });
      });
}
}  // namespace

Ref<PHPhotoLibrary> PHPhotoLibrary::sharedPhotoLibrary() {
  Ref<PHPhotoLibrary> library;
  bool startIndexing = false;
  {
    std::lock_guard<std::mutex> guard(shared().lock);
    if (shared().library == nullptr) shared().library = objc_new<PHPhotoLibrary>();
    library = shared().library;
    // Exchanged under the lock, so of several first callers one alone sees true and starts the
    // scan.
    startIndexing = std::exchange(shared().indexOnFirstUse, false);
  }
  // This runs after the shared lock is released: blocks on the library's queue can take that lock,
  // for instance through visiblePath, and waiting for them while holding it could deadlock.
  if (startIndexing) {
    library->startIndexing();
    library->waitForIndex();
  }
  return library;
}

void PHPhotoLibrary::startIndexingWhenNeeded() {
  const std::string root = NSHomeDirectory();
  std::error_code error;
  // The error_code form gives false instead of throwing when the folder cannot be examined, which
  // leads to the deferred scan below.
  if (!root.empty() && fs::exists(fs::path(root) / "device" / "Photos", error)) {
    return sharedPhotoLibrary()->startIndexing();
  }
  std::lock_guard<std::mutex> guard(shared().lock);
  shared().indexOnFirstUse = true;
}

Ref<NSObject> PHPhotoLibrary::init() {
  NSObject::init();
  const std::string root = NSHomeDirectory();
  // Without a home directory the folder stays empty; storeLocked then opens no index and fetches
  // come back empty.
  if (!root.empty()) folder_ = (fs::path(root) / "device" / "Photos").string();
  queue_ = dispatch_queue_create("photos.library");
  return self();
}

long PHPhotoLibrary::authorizationStatus() {
  return forLevel(statusOf(DevicePermissions::current().status(kService)), PHAccessLevelAddOnly);
}

long PHPhotoLibrary::authorizationStatusForAccessLevel(long accessLevel) {
  return forLevel(statusOf(DevicePermissions::current().status(kService)), accessLevel);
}

void PHPhotoLibrary::requestAuthorization(StatusHandler handler) {
  request(PHAccessLevelAddOnly, std::move(handler));
}

void PHPhotoLibrary::requestAuthorizationForAccessLevel_handler(long accessLevel,
                                                                StatusHandler handler) {
  request(accessLevel, std::move(handler));
}

void PHPhotoLibrary::registerChangeObserver(const Ref<NSObject>& observer) {
  if (observer == nullptr) return;
  std::lock_guard<std::mutex> guard(observersLock_);
  // Duplicates are kept: an observer registered twice hears each change twice, and one unregister
  // call removes both entries.
  observers_.push_back(observer);
}

void PHPhotoLibrary::unregisterChangeObserver(const Ref<NSObject>& observer) {
  std::lock_guard<std::mutex> guard(observersLock_);
  // Entries whose observer has died are cleared in the same pass, so a null observer removes just
  // those.
  std::erase_if(observers_, [&observer](const WeakRef<NSObject>& held) {
    Ref<NSObject> strong = held.lock();
    return strong == nullptr || strong == observer;
  });
}

void PHPhotoLibrary::notifyChange() {
  std::vector<Ref<NSObject>> live;
  {
    std::lock_guard<std::mutex> guard(observersLock_);
    for (const auto& held : observers_) {
      // The strong references keep these observers alive until delivery. One that unregisters in
      // between still hears this change; one that registers in between does not.
      if (Ref<NSObject> strong = held.lock()) live.push_back(strong);
    }
  }
  // The calls are made with no library lock held, so an observer may register, unregister or fetch
  // from its callback.
  dispatch_async(queue_, [live] {
    onLibraryQueue = true;
    auto change = objc_new<PHChange>();
    for (const auto& observer : live) {
      objc_performSelector(observer.get(), sel_registerName("photoLibraryDidChange:"), change);
    }
    // The flag belongs to the thread, which may later run other queues' blocks; left set, it would
    // make waitForIndex return early there.
    onLibraryQueue = false;
  });
}

void PHPhotoLibrary::applyDeviceJSON(const Json& device) {
  // The new set replaces the old one whole, so a manifest without a "limitedPhotos" array empties
  // the selection. Elements that are not strings are skipped, and observers are not told, unlike
  // in setLimitedPhotos.
  std::set<std::string> limited;
  if (device.is_object()) {
    auto list = device.find("limitedPhotos");
    if (list != device.end() && list->is_array()) {
      for (const Json& path : *list) {
        if (path.is_string()) limited.insert(path.get<std::string>());
      }
    }
  }
  std::lock_guard<std::mutex> guard(shared().lock);
  shared().limited = std::move(limited);
}

void PHPhotoLibrary::setLimitedPhotos(std::vector<std::string> paths) {
  {
    std::lock_guard<std::mutex> guard(shared().lock);
    // The set sorts and drops duplicates: b, a, b is read back by limitedPhotos as a, b.
    shared().limited = std::set<std::string>(paths.begin(), paths.end());
  }
  notifyChange();
}

std::vector<std::string> PHPhotoLibrary::limitedPhotos() const {
  std::lock_guard<std::mutex> guard(shared().lock);
  return {shared().limited.begin(), shared().limited.end()};
}

void PHPhotoLibrary::presentLimitedLibraryPickerFromViewController(
    const Ref<UIViewController>& controller) {
  if (controller == nullptr) return;
  controller->presentViewController_animated_completion(objc_new<PHLimitedLibrarySheet>(), true,
                                                        nullptr);
}

void PHPhotoLibrary::startIndexing() {
  // The token guards against a second registration, so repeated calls still give one scan per
  // entry into the foreground. The callback's weak reference keeps the notification center from
  // holding the library alive.
  if (foregroundToken_ == nullptr) {
    WeakRef<PHPhotoLibrary> weak = std::static_pointer_cast<PHPhotoLibrary>(self());
    foregroundToken_ = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationWillEnterForegroundNotification, nullptr, [weak](const Ref<NSNotification>&) {
          if (auto library = weak.lock()) library->rescan();
        });
  }
  rescan();
}

void PHPhotoLibrary::rescan() {
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    // Counted before the block is queued, so a waiter arriving in between already sees the scan as
    // pending. Two calls in a row raise 0 to 2, and waiters go on once both scans have run.
    ++pendingScans_;
  }
  Ref<PHPhotoLibrary> library = std::static_pointer_cast<PHPhotoLibrary>(self());
  dispatch_async(queue_, [library] {
    onLibraryQueue = true;
    library->scanNow();
    onLibraryQueue = false;
    std::lock_guard<std::mutex> guard(library->pendingLock_);
    // Lowered under the lock the waiters test the count with, so a wake-up cannot slip between
    // their test and their sleep.
    --library->pendingScans_;
    library->pendingDone_.notify_all();
  });
}

void PHPhotoLibrary::scanNow() {
  bool changed = false;
  // The store lock is held for the whole scan, so a fetch that skips waitForIndex, such as
  // visibleRecord, still blocks here until the scan ends.
  withStore([&](PHLibraryStore* store) {
    if (store == nullptr) return;
    std::error_code error;
    fs::create_directories(folder_, error);
    const auto flags =
        PHAssetFlags::readFile((fs::path(folder_).parent_path() / "photos.json").string());
    changed = PHLibraryScanner(folder_, *store, flags).scan();
  });
  // A scan frees its whole working set (every record of the walk) at once; the allocator
  // would keep it for later use, so the grid's decodes would stack on top of it.
  malloc_trim(0);
  // This only queues the notification, so waitForIndex can return before observers have heard of
  // the change.
  if (changed) notifyChange();
}

void PHPhotoLibrary::waitForIndex() {
  // Callers on the library's queue read the index as it stands, perhaps without scans that are
  // still queued.
  if (onLibraryQueue) return;
  std::unique_lock<std::mutex> lock(pendingLock_);
  pendingDone_.wait(lock, [this] { return pendingScans_ == 0; });
}

void PHPhotoLibrary::resetForTesting() {
  Ref<PHPhotoLibrary> library;
  {
    std::lock_guard<std::mutex> guard(shared().lock);
    // Taken out of the shared record first, so a later sharedPhotoLibrary call makes a new library
    // while this one is drained.
    library = std::move(shared().library);
    shared().limited.clear();
    shared().indexOnFirstUse = false;
  }
  if (library == nullptr) return;
  library->waitForIndex();
  if (library->foregroundToken_ != nullptr) {
    NSNotificationCenter::defaultCenter().removeObserver(library->foregroundToken_);
  }
  // Change blocks and notifications are not counted as pending scans. An empty block run
  // synchronously at the end of the serial queue returns only after those ahead of it; called from
  // that queue itself, it would deadlock.
  dispatch_sync(library->queue_, [] {});
}

// Call with storeLock_ held, as withStore does. The index is opened on first use and tried once:
// after a failure, later calls get null without another attempt.
PHLibraryStore* PHPhotoLibrary::storeLocked() {
  if (!storeTried_ && !folder_.empty()) {
    storeTried_ = true;
    std::string error;
    store_ =
        PHLibraryStore::open((fs::path(folder_).parent_path() / "Photos.sqlite").string(), error);
    if (store_ == nullptr) std::fprintf(stderr, "photos: %s\n", error.c_str());
  }
  return store_.get();
}

void PHPhotoLibrary::withStore(const std::function<void(PHLibraryStore*)>& work) {
  // The mutex is not recursive, so `work` must not call withStore again, directly or through a
  // method such as albums. It should not keep the pointer either, since use outside this call is
  // unguarded.
  std::lock_guard<std::mutex> guard(storeLock_);
  work(storeLocked());
}

bool PHPhotoLibrary::visiblePath(const std::string& path, long status) const {
  if (status == PHAuthorizationStatusAuthorized) return true;
  if (status != PHAuthorizationStatusLimited) return false;
  std::lock_guard<std::mutex> guard(shared().lock);
  // The match is exact: with "a.jpg" selected, "b.jpg" stays hidden.
  return shared().limited.count(path) != 0;
}

bool PHPhotoLibrary::visible(const PHAssetRecord& record) const {
  const long status = statusOf(DevicePermissions::current().status(kService));
  return visiblePath(record.path, status);
}

std::vector<std::int64_t> PHPhotoLibrary::visibleRowIDs(const PHLibraryStore::Query& query) {
  waitForIndex();
  // Read once, so all rows of one fetch are judged by the same status.
  const long status = statusOf(DevicePermissions::current().status(kService));
  std::vector<std::int64_t> ids;
  if (status != PHAuthorizationStatusAuthorized && status != PHAuthorizationStatusLimited) {
    return ids;
  }
  std::vector<std::pair<std::int64_t, std::string>> rows;
  // Rows are copied out and filtered after the store lock is released, so the shared lock is not
  // taken inside it.
  withStore([&](PHLibraryStore* store) {
    if (store != nullptr) rows = store->select(query);
  });
  ids.reserve(rows.size());
  for (const auto& [id, path] : rows) {
    if (visiblePath(path, status)) ids.push_back(id);
  }
  return ids;
}

std::optional<PHAssetRecord> PHPhotoLibrary::visibleRecord(std::int64_t rowID) {
  std::optional<PHAssetRecord> record;
  withStore([&](PHLibraryStore* store) {
    if (store != nullptr) record = store->fetch(rowID);
  });
  // A hidden record and a missing one give the same empty answer.
  if (record && !visible(*record)) return std::nullopt;
  return record;
}

std::optional<PHAssetRecord> PHPhotoLibrary::visibleRecordWithIdentifier(
    const std::string& identifier) {
  waitForIndex();
  std::optional<PHAssetRecord> record;
  withStore([&](PHLibraryStore* store) {
    if (store != nullptr) record = store->fetchIdentifier(identifier);
  });
  if (record && !visible(*record)) return std::nullopt;
  return record;
}

std::vector<PHLibraryStore::Album> PHPhotoLibrary::albums() {
  waitForIndex();
  std::vector<PHLibraryStore::Album> albums;
  withStore([&](PHLibraryStore* store) {
    if (store != nullptr) albums = store->albums();
  });
  return albums;
}

bool PHPhotoLibrary::enlistInCurrentChange(const Ref<PHAssetCreationRequest>& request) {
  // The pointer is thread-local, so a request made on another thread while a change block runs is
  // refused too.
  if (currentChange == nullptr || request == nullptr) return false;
  currentChange->push_back(request);
  return true;
}

void PHPhotoLibrary::performChanges_completionHandler(ChangeBlock changes,
                                                      ChangeCompletion completion) {
  Ref<PHPhotoLibrary> library = std::static_pointer_cast<PHPhotoLibrary>(self());
  dispatch_async(
      queue_, [library, changes = std::move(changes), completion = std::move(completion)] {
        onLibraryQueue = true;
        std::vector<Ref<PHAssetCreationRequest>> requests;
        currentChange = &requests;
        if (changes) changes();
        // Reset before `requests` goes away; otherwise a later request on this thread would be
        // pushed into a dead vector.
        currentChange = nullptr;
        // Checked after the block has run: without access the collected requests are simply
        // dropped. The add-only level turns limited into authorized, so limited access may write.
        const long status = authorizationStatusForAccessLevel(PHAccessLevelAddOnly);
        Ref<NSError> error;
        if (status != PHAuthorizationStatusAuthorized) {
          error = NSError::errorWithDomain("PHPhotosErrorDomain", 3311,
                                           "The user has not granted access to the photo library.");
        } else if (!requests.empty()) {
          library->withStore([&](PHLibraryStore* store) {
            if (store == nullptr) {
              error = NSError::errorWithDomain("PHPhotosErrorDomain", 3301, "No photo library.");
              return;
            }
            error = PHLibraryWriter(library->folder_, *store).write(requests);
          });
        }
        // A block that made no requests succeeds without a notification. Otherwise the
        // notification is queued here but heard after the completion, because this block still
        // occupies the serial queue.
        if (error == nullptr && !requests.empty()) library->notifyChange();
        if (completion) completion(error == nullptr, error);
        onLibraryQueue = false;
      });
}

void PHPhotoLibrary::markDownloaded(const std::string& localIdentifier) {
  // A lock of its own, so marking or asking does not wait for a running scan.
  std::lock_guard<std::mutex> guard(downloadedLock_);
  downloaded_.insert(localIdentifier);
}

bool PHPhotoLibrary::isDownloaded(const std::string& localIdentifier) {
  std::lock_guard<std::mutex> guard(downloadedLock_);
  return downloaded_.count(localIdentifier) != 0;
}
