/*
 * Lets the user pick files from a checklist built over the photo index. viewDidLoad() loads the
 * sorted paths into files_ and the current selection into checked_, then builds the button and the
 * table. The table calls back for rows, which fileAt() maps to paths, and a tap changes checked_
 * and reloads. The library's selection is untouched until doneButtonClick() hands checked_ over,
 * so closing the sheet another way discards the taps.
 */
#include "platform/photos/PHLimitedLibrarySheet.h"

#include <algorithm>

#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

// Makes the methods callable by selector. The names must match what callers send:
// "doneButtonClick" is the string viewDidLoad() registers for the button, and the others are the
// table's data source and delegate calls.
OBJC_IMPLEMENT(PHLimitedLibrarySheet) {
  using S = PHLimitedLibrarySheet;
  builder.method<&S::doneButtonClick>("doneButtonClick")
      .method<&S::tableView_numberOfRowsInSection>("tableView:numberOfRowsInSection:")
      .method<&S::tableView_cellForRowAtIndexPath>("tableView:cellForRowAtIndexPath:")
      .method<&S::tableView_didSelectRowAtIndexPath>("tableView:didSelectRowAtIndexPath:");
}

namespace {

constexpr double kBarHeight = 44;
constexpr double kButtonWidth = 72;
constexpr double kCheckWidth = 48;
constexpr const char* kReuseIdentifier = "limitedFile";
constexpr const char* kCheckGlyph = "\u2713";

}  // namespace

void PHLimitedLibrarySheet::viewDidLoad() {
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  // Waits first, so that the list is read from a finished index.
  library->waitForIndex();
  library->withStore([this](PHLibraryStore* store) {
    std::vector<PHAssetRecord> records;
    // Without a store, or when reading fails, files_ stays empty and the sheet shows an empty
    // list.
    if (store == nullptr || !store->readAll(records)) return;
    for (const auto& record : records) files_.push_back(record.path);
  });
  // The order shown, and the one binary_search below depends on.
  std::ranges::sort(files_);
  for (const auto& path : library->limitedPhotos()) {
    // A selected path that is no longer in the index is not carried over, so "Done" drops it from
    // the selection.
    if (std::ranges::binary_search(files_, path)) checked_.insert(path);
  }

  Ref<UIView> screen = view();
  screen->setBackgroundColor(UIColor::whiteColor());
  const CGRect bounds = screen->bounds();
  const double top = screen->safeAreaInsets().top;
  auto done = UIButton::buttonWithType(UIButtonTypeSystem);
  done->setFrame(CGRectMake(bounds.size.width - kButtonWidth - 8, top, kButtonWidth, kBarHeight));
  done->setTitle_forState("Done", UIControlStateNormal);
  done->addTarget_action_forControlEvents(self(), sel_registerName("doneButtonClick"),
                                          UIControlEventTouchUpInside);
  screen->addSubview(done);
  // The list starts below the button bar and takes the remaining height: with a top inset of 20 it
  // begins at 64.
  const double listTop = top + kBarHeight;
  table_ = objc_new<UITableView>()->initWithFrame_style(
      CGRectMake(0, listTop, bounds.size.width, bounds.size.height - listTop),
      UITableViewStylePlain);
  table_->setDataSource(self());
  table_->setDelegate(self());
  screen->addSubview(table_);
}

void PHLimitedLibrarySheet::doneButtonClick() {
  // Replaces the whole selection with the checked paths; with nothing checked it becomes empty.
  PHPhotoLibrary::sharedPhotoLibrary()->setLimitedPhotos({checked_.begin(), checked_.end()});
  dismissViewControllerAnimated_completion(true, nullptr);
}

// Maps a table position to a path, null when it is outside the one section or past the last row.
// The pointer leads into files_, so it holds only while that vector is unchanged.
const std::string* PHLimitedLibrarySheet::fileAt(const Ref<NSIndexPath>& path) const {
  if (path == nullptr || path->section() != 0 || path->row() < 0) return nullptr;
  const auto row = static_cast<std::size_t>(path->row());
  return row < files_.size() ? &files_[row] : nullptr;
}

long PHLimitedLibrarySheet::tableView_numberOfRowsInSection(Ref<UITableView>, long section) {
  return section == 0 ? static_cast<long>(files_.size()) : 0;
}

// File names are device data: shown as plain text. The checkmark is a label of its own at
// the row's end (the stand-in's cells draw no accessories).
Ref<UITableViewCell> PHLimitedLibrarySheet::tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                                            Ref<NSIndexPath> path) {
  const std::string* file = fileAt(path);
  if (table == nullptr || file == nullptr) return nullptr;
  Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (cell == nullptr) {
    // The labels are made once per cell and stay with it when it is reused; their text is set
    // further down for new and reused cells alike.
    cell = objc_new<UITableViewCell>()->initWithStyle_reuseIdentifier(UITableViewCellStyleDefault,
                                                                      kReuseIdentifier);
    const double width = table->bounds().size.width;
    const double height = table->rowHeight();
    auto name = objc_new<UILabel>();
    // In a table 320 wide the name runs from 16 to 272 and the checkmark from 272 to 304, leaving
    // 16 free at the right edge.
    name->setFrame(CGRectMake(16, 0, width - 16 - kCheckWidth, height));
    auto check = objc_new<UILabel>();
    check->setFrame(CGRectMake(width - kCheckWidth, 0, kCheckWidth - 16, height));
    check->setTextAlignment(NSTextAlignmentRight);
    check->setTextColor(UIColor::colorWithRed_green_blue_alpha(0, 122.0 / 255, 1, 1));
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(check);
  }
  const bool on = checked_.contains(*file);
  const auto& labels = cell->contentView()->subviews();
  if (labels.size() == 2) {
    // The casts are unchecked and rely on the order of the addSubview calls above: the name first,
    // then the checkmark.
    std::static_pointer_cast<UILabel>(labels[0])->setText(*file);
    // The empty text matters as well: it clears the mark a reused cell may bring from another row.
    std::static_pointer_cast<UILabel>(labels[1])->setText(on ? kCheckGlyph : "");
  }
  cell->setAccessoryType(on ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
  return cell;
}

void PHLimitedLibrarySheet::tableView_didSelectRowAtIndexPath(Ref<UITableView> table,
                                                              Ref<NSIndexPath> path) {
  const std::string* file = fileAt(path);
  if (table == nullptr || file == nullptr) return;
  // erase() answers 0 when the path was not checked, and only then is it inserted, so one line
  // toggles both ways.
  if (!checked_.erase(*file)) checked_.insert(*file);
  table->reloadData();
}
