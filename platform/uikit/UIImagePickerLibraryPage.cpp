/*
 * Fills a table with the library folder's media files and turns a tapped row into the info the
 * picker reports. viewDidLoad builds the button and the table, then listFiles scans the folder
 * into entries_, which the table callbacks read by row index. Rows and entries_ have to stay in
 * step, so a scan ends by sorting the list and reloading the table. The picker is locked at each
 * use, and once it is gone a tap does nothing.
 */
#include "platform/uikit/UIImagePickerLibraryPage.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHMediaProbe.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UIImagePickerMediaInfo.h"
#include "platform/uikit/UITableViewTextCell.h"

OBJC_IMPLEMENT(UIImagePickerLibraryPage) {
  builder
      .method<&UIImagePickerLibraryPage::tableView_numberOfRowsInSection>(
          "tableView:numberOfRowsInSection:")
      .method<&UIImagePickerLibraryPage::tableView_cellForRowAtIndexPath>(
          "tableView:cellForRowAtIndexPath:")
      .method<&UIImagePickerLibraryPage::tableView_didSelectRowAtIndexPath>(
          "tableView:didSelectRowAtIndexPath:");
}

namespace fs = std::filesystem;

namespace {

constexpr double kBarHeight = 44;
constexpr double kButtonWidth = 72;
constexpr const char* kReuseIdentifier = "libraryFile";

// Tests each component and not just the file name, so "trips/.cache/a.jpg" is hidden as well. It
// needs the path relative to the library folder: with a full path, a dot folder above the library
// would hide every file.
bool hiddenPath(const fs::path& relative) {
  return std::any_of(relative.begin(), relative.end(), [](const fs::path& part) {
    const std::string name = part.string();
    return !name.empty() && name.front() == '.';
  });
}

}  // namespace

Ref<UIImagePickerLibraryPage> UIImagePickerLibraryPage::pageForPicker(
    const Ref<UIImagePickerController>& picker) {
  auto page = objc_new<UIImagePickerLibraryPage>();
  page->picker_ = picker;
  return page;
}

void UIImagePickerLibraryPage::viewDidLoad() {
  Ref<UIView> screen = view();
  screen->setBackgroundColor(UIColor::whiteColor());
  screen->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  const CGRect bounds = screen->bounds();
  const double top = screen->safeAreaInsets().top;
  auto cancel = UIButton::buttonWithType(UIButtonTypeSystem);
  cancel->setFrame(CGRectMake(8, top, kButtonWidth, kBarHeight));
  cancel->setTitle_forState("Cancel", UIControlStateNormal);
  // The handler captures a weak reference because a strong one would let a button inside the
  // picker's own page keep the picker alive.
  WeakRef<UIImagePickerController> weak = picker_;
  cancel->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (auto picker = weak.lock()) picker->cancel();
      },
      UIControlEventTouchUpInside);
  screen->addSubview(cancel);

  // The list takes what is left below the button bar: with a top inset of 20 it starts at 64, and
  // in a view 800 high it is 736 high.
  const double listTop = top + kBarHeight;
  table_ = objc_new<UITableView>()->initWithFrame_style(
      CGRectMake(0, listTop, bounds.size.width, bounds.size.height - listTop),
      UITableViewStylePlain);
  table_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  // The data source and delegate are set before listFiles runs, since that call ends by reloading
  // the table.
  table_->setDataSource(self());
  table_->setDelegate(self());
  screen->addSubview(table_);
  listFiles();
}

void UIImagePickerLibraryPage::listFiles() {
  entries_.clear();
  auto picker = picker_.lock();
  if (picker == nullptr) return;
  // A reference into the picker, valid here because the locked `picker` keeps it alive for the
  // whole scan.
  const auto& types = picker->mediaTypes();
  const bool images = std::find(types.begin(), types.end(), kUTTypeImage) != types.end();
  const bool videos = std::find(types.begin(), types.end(), kUTTypeMovie) != types.end();
  folder_ = PHPhotoLibrary::sharedPhotoLibrary()->folder();
  std::error_code error;
  // The error_code forms keep the scan from throwing on file system errors: a folder that cannot
  // be opened gives an empty list, and a failure midway ends the walk with the entries found so
  // far.
  for (fs::recursive_directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from `error`, so one entry whose type cannot be read is skipped without ending
    // the walk.
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    const fs::path relative = it->path().lexically_relative(folder_);
    const auto kind = PHMediaProbe::kindOfName(it->path().filename().string());
    if (!kind || hiddenPath(relative)) continue;
    const bool video = kind->first == PHAssetMediaTypeVideo;
    if (video ? videos : images) entries_.push_back({relative.generic_string(), video});
  }
  // Directory iteration has no defined order, so sorting gives the rows a stable one. The
  // comparison is by character code: "B.jpg" comes before "a.jpg".
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.relativePath < b.relativePath; });
  table_->reloadData();
}

// Shared bounds check for the cell and tap callbacks. The pointer goes into entries_ and is valid
// only until listFiles next rebuilds it.
const UIImagePickerLibraryPage::Entry* UIImagePickerLibraryPage::entryAt(
    const Ref<NSIndexPath>& path) const {
  if (path == nullptr || path->section() != 0 || path->row() < 0) return nullptr;
  const auto row = static_cast<std::size_t>(path->row());
  return row < entries_.size() ? &entries_[row] : nullptr;
}

long UIImagePickerLibraryPage::tableView_numberOfRowsInSection(Ref<UITableView>, long section) {
  return section == 0 ? static_cast<long>(entries_.size()) : 0;
}

Ref<UITableViewCell> UIImagePickerLibraryPage::tableView_cellForRowAtIndexPath(
    Ref<UITableView> table, Ref<NSIndexPath> path) {
  const Entry* entry = entryAt(path);
  if (table == nullptr || entry == nullptr) return nullptr;
  Ref<UITableViewCell> cell = UITableViewTextCell::dequeueCellWithText(
      table, kReuseIdentifier, entry->relativePath, UITableViewTextCell::insetLabelFrame(table));
  return cell;
}

void UIImagePickerLibraryPage::tableView_didSelectRowAtIndexPath(Ref<UITableView>,
                                                                 Ref<NSIndexPath> path) {
  const Entry* entry = entryAt(path);
  auto picker = picker_.lock();
  if (entry == nullptr || picker == nullptr) return;
  // Joined to the folder remembered from the scan, because the entry's path is relative to that
  // one.
  const std::string file = (fs::path(folder_) / entry->relativePath).string();
  nlohmann::ordered_json info{
      {UIImagePickerControllerMediaType, entry->video ? kUTTypeMovie : kUTTypeImage},
      {UIImagePickerControllerMediaURL, PercentEncoding::fileURLWithPath(file)}};
  // A photo is loaded only when tapped, so listing a large folder decodes no pictures here; a
  // movie goes out with a null image and its URL.
  Ref<UIImage> image = entry->video ? nullptr : UIImage::imageWithContentsOfFile(file);
  picker->finishPickingWithInfo(UIImagePickerMediaInfo::infoWithJSON(std::move(info), image));
}
