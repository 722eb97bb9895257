#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/objc/NSObject.h"
#include "platform/photos/PHAssetCreationRequest.h"
#include "platform/photos/PHLibraryStore.h"

enum PHAuthorizationStatus : long {
  PHAuthorizationStatusNotDetermined = 0,
  PHAuthorizationStatusRestricted = 1,
  PHAuthorizationStatusDenied = 2,
  PHAuthorizationStatusAuthorized = 3,
  PHAuthorizationStatusLimited = 4,
};

enum PHAccessLevel : long {
  PHAccessLevelAddOnly = 1,
  PHAccessLevelReadWrite = 2,
};

// The device's photo library: the media under SANDBOX/device/Photos, indexed into
// SANDBOX/device/Photos.sqlite on the library's own serial queue when it starts (see
// startIndexingWhenNeeded) and each time the application enters the foreground. Fetches made
// while a scan is pending wait for it. Authorization is the "photos" service of the device's
// permissions; under limited access only the files named by the manifest's "device"
// "limitedPhotos" (paths relative to device/Photos) are visible. Observers hear
// `photoLibraryDidChange:` on the library's queue after any change. Any thread.
class UIViewController;

class PHPhotoLibrary : public NSObject {
  OBJC_CLASS(PHPhotoLibrary, NSObject);

  using StatusHandler = std::function<void(long status)>;

  Ref<NSObject> init() override;

  static Ref<PHPhotoLibrary> sharedPhotoLibrary();

  // The plain call: limited access reads as authorized (3).
  static long authorizationStatus();
  // Read-write access answers limited (4) from system version 14 on; add-only access and
  // older systems read it as authorized (3).
  static long authorizationStatusForAccessLevel(long accessLevel);
  // Not determined: the user answers with the "photos" prompt. The handler runs once with the
  // status on a global queue, a turn of the main loop later.
  static void requestAuthorization(StatusHandler handler);
  static void requestAuthorizationForAccessLevel_handler(long accessLevel, StatusHandler handler);

  using ChangeBlock = std::function<void()>;
  using ChangeCompletion = std::function<void(bool success, Ref<NSError> error)>;
  // Runs `changes` on the library's queue; the creation requests it makes are written and
  // indexed together, all or none. The completion runs once on the library's queue; without
  // add-only access (authorized or limited) nothing is written and it gets the error
  // PHPhotosErrorDomain 3311. Observers hear of a change that wrote something.
  void performChanges_completionHandler(ChangeBlock changes, ChangeCompletion completion);
  // For the change requests: false outside a change block.
  static bool enlistInCurrentChange(const Ref<PHAssetCreationRequest>& request);

  // Held weakly; each hears `photoLibraryDidChange:` (v@:@) with a PHChange.
  void registerChangeObserver(const Ref<NSObject>& observer);
  void unregisterChangeObserver(const Ref<NSObject>& observer);

  // The device side. The manifest's "device" object: "limitedPhotos" [paths].
  static void applyDeviceJSON(const nlohmann::ordered_json& device);
  // First scan, then one more on every entry into the foreground.
  void startIndexing();
  // startIndexing at once when the device has a photo folder; without one, when the library
  // is first asked for, the first caller waiting for that scan. An application on a device
  // without photos that never uses the library does not pay for creating and scanning an
  // empty index at every start; one that does use it finds the library as a scan at start
  // would have left it (its observers, registered later, hear no change of it).
  static void startIndexingWhenNeeded();
  // Queues a scan.
  void rescan();
  // The user changes the limited selection (the system's limited-library sheet).
  void setLimitedPhotos(std::vector<std::string> paths);
  std::vector<std::string> limitedPhotos() const;
  // The limited-library sheet over `controller` (PHLimitedLibrarySheet). Main thread.
  void presentLimitedLibraryPickerFromViewController(const Ref<UIViewController>& controller);
  // Blocks until no scan is pending. Tests.
  void waitForIndex();
  static void resetForTesting();

  // For the library's objects: what may be seen of a query, and rows by id or identifier.
  std::vector<std::int64_t> visibleRowIDs(const PHLibraryStore::Query& query);
  std::optional<PHAssetRecord> visibleRecord(std::int64_t rowID);
  std::optional<PHAssetRecord> visibleRecordWithIdentifier(const std::string& identifier);
  std::vector<PHLibraryStore::Album> albums();
  // SANDBOX/device/Photos; empty without a sandbox.
  std::string folder() const { return folder_; }
  const dispatch_queue_t& queue() const { return queue_; }
  // Runs `work` with the index (null without a sandbox) under the library's lock.
  void withStore(const std::function<void(PHLibraryStore*)>& work);
  // A cloud asset whose download completed is local for the rest of the run.
  void markDownloaded(const std::string& localIdentifier);
  bool isDownloaded(const std::string& localIdentifier);
  // Tells every observer, on the library's queue.
  void notifyChange();

 private:
  bool visible(const PHAssetRecord& record) const;
  bool visiblePath(const std::string& path, long status) const;
  PHLibraryStore* storeLocked();
  void scanNow();

  std::string folder_;
  dispatch_queue_t queue_;
  std::mutex storeLock_;
  std::unique_ptr<PHLibraryStore> store_;
  bool storeTried_ = false;
  std::mutex pendingLock_;
  std::condition_variable pendingDone_;
  int pendingScans_ = 0;
  std::mutex observersLock_;
  std::vector<WeakRef<NSObject>> observers_;
  Ref<NSObject> foregroundToken_;
  std::mutex downloadedLock_;
  std::set<std::string> downloaded_;
};
