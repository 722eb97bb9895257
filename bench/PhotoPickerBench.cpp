// The photo picker's grid on a 10,000-photo camera roll, as the gallery presents it (four
// columns, newest first): the time from presenting the picker to the first screen of
// thumbnails shown, beside vipsthumbnail making the same thumbnails from the same files in one
// process; the part of it the album fetch and the model list take; then the grid scrolled from
// top to bottom with touch flicks (a fast drag, a little deceleration, the next drag), counting
// the cells it ever made against the visible cells plus two rows, and the resident memory after
// the scroll against after the first screen. Every side reads files just written.
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerController.h"
#include "plugins/photo/picker/ZVTZPhotoPickerController.h"
#include "tests/platform/photos/PhotoFixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPhotos = 10'000;
constexpr int kColumns = 4;

Ref<ZVTZPhotoPickerController> gridOf(const Ref<ZVTZImagePickerController>& picker) {
  return std::dynamic_pointer_cast<ZVTZPhotoPickerController>(picker->topViewController());
}

std::vector<Ref<ZVTZAssetCell>> visibleAssetCells(const Ref<ZVTZPhotoPickerController>& grid) {
  std::vector<Ref<ZVTZAssetCell>> cells;
  auto visible = grid->collectionView()->visibleCells();
  for (unsigned long i = 0; i < visible->count(); ++i) {
    if (auto cell = std::dynamic_pointer_cast<ZVTZAssetCell>(visible->objectAtIndex(i))) {
      cells.push_back(cell);
    }
  }
  return cells;
}

// The grid is shown with a thumbnail in every visible cell.
bool firstScreenShown(const Ref<ZVTZImagePickerController>& picker) {
  auto grid = gridOf(picker);
  if (grid == nullptr || grid->collectionView() == nullptr || grid->collectionView()->isHidden()) {
    return false;
  }
  auto cells = visibleAssetCells(grid);
  if (cells.empty()) return false;
  for (const auto& cell : cells) {
    if (cell->imageView()->image() == nullptr) return false;
  }
  return true;
}

double secondsOf(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status == 0 ? secondsSince(start) : -1;
}

struct Scroll {
  long flicks = 0;
  std::size_t cellsMade = 0;
  bool reachedBottom = false;
};

// Flicks up from the lower part of the grid until its end is shown, keeping every cell that
// was ever on screen (a cell is made once, then reused).
Scroll scrollToBottom(const Ref<ZVTZPhotoPickerController>& grid) {
  Scroll scroll;
  std::set<const void*> cells;
  auto view = grid->collectionView();
  const CGSize size = view->bounds().size;
  const CGPoint top = view->convertToScreen(view->bounds().origin);
  const double x = top.x + size.width / 2;
  const double low = top.y + size.height - 60;
  const double high = top.y + 60;
  const double step = 1.0 / 60;
  for (; scroll.flicks < 100'000; ++scroll.flicks) {
    const double bottom = view->maximumContentOffset().y;
    if (view->contentOffset().y >= bottom - 1) {
      scroll.reachedBottom = true;
      break;
    }
    UITouchSimulator::drag({{{x, low}, 0},
                            {{x, low - (low - high) / 3}, step},
                            {{x, low - 2 * (low - high) / 3}, 2 * step},
                            {{x, high}, 3 * step}});
    NSRunLoop::main().runUntil([] { return false; }, 0.15);
    for (const auto& cell : visibleAssetCells(grid)) cells.insert(cell.get());
  }
  scroll.cellsMade = cells.size();
  return scroll;
}

}  // namespace

int main() {
  ImageCodec::start();
  NSRunLoop::main().bindToCurrentThread();
  DevicePermissions::current().setStatus("photos", DevicePermissions::Status::authorized);
  const fs::path root =
      fs::temp_directory_path() / ("orvo_picker_bench_" + std::to_string(::getpid()));
  const fs::path folder = root / "device" / "Photos";
  const ImageBytes picture = cameraPicture(480, 360);
  if (picture.empty()) {
    std::fprintf(stderr, "could not make the picture\n");
    return 1;
  }
  fs::create_directories(folder);
  for (int i = 0; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%05d.JPG", i);
    photos::write(folder / name, picture);
  }
  NSSetHomeDirectory(root.string());
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  library->rescan();
  library->waitForIndex();

  auto window = objc_new<UIWindow>();
  window->initWithFrame(UIScreen::mainScreen()->bounds());
  window->setRootViewController(objc_new<UIViewController>());
  window->makeKeyAndVisible();
  const auto start = std::chrono::steady_clock::now();
  auto picker = objc_new<ZVTZImagePickerController>()->initWithMaxImagesCount_columnNumber_delegate(
      9, kColumns, nullptr);
  picker->autoDismiss = false;
  picker->allowTakePicture = false;
  picker->allowTakeVideo = false;
  picker->setSortAscendingByModificationDate(false);
  window->rootViewController()->presentViewController_animated_completion(picker, true, nullptr);
  NSRunLoop::main().runUntil([&] { return firstScreenShown(picker); }, 120);
  const double firstScreen = secondsSince(start);
  NSRunLoop::main().runUntil([] { return false; }, 0.5);
  const long firstScreenRss = kilobytes("VmRSS:");
  auto grid = gridOf(picker);
  if (grid == nullptr || !firstScreenShown(picker)) {
    std::fprintf(stderr, "the grid did not show its first screen\n");
    return 1;
  }

  // The first screen's files, made by vipsthumbnail at the grid's pixel size.
  const auto visible = visibleAssetCells(grid);
  const double side = grid->layout()->itemSize().width * UIScreen::mainScreen()->scale();
  fs::create_directories(root / "thumbs");
  std::string command = "vipsthumbnail -s " + std::to_string(static_cast<int>(side)) + " -o " +
                        (root / "thumbs").string() + "/%s.jpg";
  for (const auto& cell : visible) {
    command += " " + (folder / cell->model()->asset->valueForKey("filename")).string();
  }
  const double vipsthumbnail = secondsOf(command);

  // The album fetch and the model list alone, as the grid's first load makes them.
  const auto fetchStart = std::chrono::steady_clock::now();
  std::size_t models = 0;
  ZVTZImageManager::manager()->getCameraRollAlbum_allowPickingImage_needFetchAssets_completion(
      true, true, true, [&](Ref<ZVTZAlbumModel> album) {
        if (album != nullptr) models = album->models.size();
      });
  const double fetch = secondsSince(fetchStart);

  const Scroll scroll = scrollToBottom(grid);
  NSRunLoop::main().runUntil([] { return false; }, 1);
  const long scrolledRss = kilobytes("VmRSS:");
  const std::size_t bound = visible.size() + 2 * kColumns;

  std::printf(
      "picker: %d photos (%zu models), first screen of %zu thumbnails in %.1f ms (vipsthumbnail "
      "%.1f ms, fetch and models %.1f ms); %ld flicks to the bottom (%s), %zu cells made; RSS "
      "%ld kB after the first screen, %ld kB after the scroll\n",
      kPhotos, models, visible.size(), firstScreen * 1000, vipsthumbnail * 1000, fetch * 1000,
      scroll.flicks, scroll.reachedBottom ? "reached" : "NOT reached", scroll.cellsMade,
      firstScreenRss, scrolledRss);
  BenchReport::ratio("picker grid 10k photos: first screen vs vipsthumbnail", firstScreen,
                     vipsthumbnail, "s", 1.5);
  BenchReport::ratio("picker grid 10k photos: album fetch and models vs vipsthumbnail", fetch,
                     vipsthumbnail, "s", 0.5);
  BenchReport::atMost("picker grid scrolled to the end: cells made (visible + 2 rows)",
                      static_cast<double>(scroll.cellsMade), "cells", static_cast<double>(bound));
  BenchReport::atMost("picker grid RSS after the full scroll over the first screen",
                      static_cast<double>(scrolledRss - firstScreenRss) / 1024, "MB", 30);
  window->setHidden(true);
  picker = nullptr;
  grid = nullptr;
  PHPhotoLibrary::resetForTesting();
  fs::remove_all(root);
  return scroll.reachedBottom && vipsthumbnail > 0 ? 0 : 1;
}
