/*
 * Shows a folder as a table with a bar of buttons and reports the user's choice to a delegate. The
 * picker is its own table's data source and delegate: showFolder fills entries_, the table
 * callbacks read them, and a tap enters a folder, picks a file or marks it. Marks are full paths
 * in marked_, so they outlast moves between folders. Picking and cancelling both go through
 * takeEnd, so the delegate is told of one ending at most.
 */
#include "platform/uikit/UIDocumentPickerViewController.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSString.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UITableViewTextCell.h"

OBJC_IMPLEMENT(UIDocumentPickerViewController) {
  builder.method<&UIDocumentPickerViewController::documentPickerMode>("documentPickerMode")
      .method<&UIDocumentPickerViewController::allowsMultipleSelection>("allowsMultipleSelection")
      .method<&UIDocumentPickerViewController::setAllowsMultipleSelection>(
          "setAllowsMultipleSelection:")
      .method<&UIDocumentPickerViewController::delegate>("delegate")
      .method<&UIDocumentPickerViewController::setDelegate>("setDelegate:")
      .method<&UIDocumentPickerViewController::tableView_numberOfRowsInSection>(
          "tableView:numberOfRowsInSection:")
      .method<&UIDocumentPickerViewController::tableView_cellForRowAtIndexPath>(
          "tableView:cellForRowAtIndexPath:")
      .method<&UIDocumentPickerViewController::tableView_didSelectRowAtIndexPath>(
          "tableView:didSelectRowAtIndexPath:")
      .method<&UIDocumentPickerViewController::tableView_didDeselectRowAtIndexPath>(
          "tableView:didDeselectRowAtIndexPath:");
}

namespace fs = std::filesystem;

namespace {

constexpr double kBarHeight = 44;
constexpr double kButtonWidth = 72;
constexpr const char* kReuseIdentifier = "document";

// Guards folderSlot, which must be touched only with this lock held. Both are function-local
// statics, made on first use.
std::mutex& folderLock() {
  static std::mutex lock;
  return lock;
}

std::string& folderSlot() {
  static std::string folder;
  return folder;
}

// The result is also the key kept in marked_, so marking and looking up must both build it here to
// match.
std::string joined(const std::string& folder, const std::string& name) {
  return (fs::path(folder) / name).string();
}

}  // namespace

void UIDocumentPickerViewController::setDocumentsFolder(std::string folder) {
  std::lock_guard<std::mutex> lock(folderLock());
  folderSlot() = std::move(folder);
}

// Returns a copy, so the caller can use it after the lock is released.
std::string UIDocumentPickerViewController::documentsFolder() {
  std::lock_guard<std::mutex> lock(folderLock());
  return folderSlot();
}

Ref<UIDocumentPickerViewController> UIDocumentPickerViewController::initWithDocumentTypes_inMode(
    const std::vector<std::string>& types, UIDocumentPickerMode mode) {
  documentTypes_ = types;
  // A mode outside the range from Import to MoveToService falls back to Import.
  const bool known =
      mode >= UIDocumentPickerModeImport && mode <= UIDocumentPickerModeMoveToService;
  mode_ = known ? mode : UIDocumentPickerModeImport;
  return std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
}

// ---- the screen

Ref<UIButton> UIDocumentPickerViewController::makeButton(
    const std::string& title, CGRect frame, void (*action)(UIDocumentPickerViewController&)) {
  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setFrame(frame);
  button->setTitle_forState(title, UIControlStateNormal);
  // The view holds the button and the button holds this handler, so a strong reference here would
  // keep the picker alive through its own view. While an action runs, the locked reference keeps
  // the picker in place.
  WeakRef<UIDocumentPickerViewController> weak =
      std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
  button->addHandler_forControlEvents(
      [weak, action](const Ref<UIControl>&, UIControlEvents) {
        if (auto picker = weak.lock()) action(*picker);
      },
      UIControlEventTouchUpInside);
  view()->addSubview(button);
  return button;
}

void UIDocumentPickerViewController::viewDidLoad() {
  Ref<UIView> screen = view();
  screen->setBackgroundColor(UIColor::whiteColor());
  const CGRect bounds = screen->bounds();
  const double top = screen->safeAreaInsets().top;
  const double width = bounds.size.width;
  makeButton("Cancel", CGRectMake(8, top, kButtonWidth, kBarHeight),
             [](UIDocumentPickerViewController& picker) { picker.cancel(); });
  back_ = makeButton("Back", CGRectMake(8 + kButtonWidth, top, kButtonWidth, kBarHeight),
                     [](UIDocumentPickerViewController& picker) { picker.goUp(); });
  open_ = makeButton("Open", CGRectMake(width - 8 - kButtonWidth, top, kButtonWidth, kBarHeight),
                     [](UIDocumentPickerViewController& picker) { picker.openMarked(); });
  title_ = objc_new<UILabel>();
  // Fills the gap between Back and Open. At width 390 it starts at 152 and is 158 wide, ending at
  // 310, where Open begins.
  title_->setFrame(
      CGRectMake(8 + 2 * kButtonWidth, top, width - 16 - 3 * kButtonWidth, kBarHeight));
  screen->addSubview(title_);

  // The table takes all the height below the bar: with a top inset of 47 it starts at 91.
  const double listTop = top + kBarHeight;
  table_ = objc_new<UITableView>()->initWithFrame_style(
      CGRectMake(0, listTop, width, bounds.size.height - listTop), UITableViewStylePlain);
  table_->setAllowsMultipleSelection(allowsMultipleSelection_);
  table_->setDataSource(self());
  table_->setDelegate(self());
  screen->addSubview(table_);
  // Must come last: showFolder updates the title, Back and Open and reloads the table, so all of
  // them have to exist.
  showFolder(documentsFolder());
}

// Has to run after each change to folder_ or marked_, since the title and buttons are derived from
// them. In "/docs/Work" under the root "/docs" the title is "Work" and Back is visible.
void UIDocumentPickerViewController::updateBar() {
  const std::string root = documentsFolder();
  const bool atRoot = folder_.empty() || folder_ == root;
  title_->setText(atRoot ? "Browse" : fs::path(folder_).filename().string());
  back_->setHidden(atRoot);
  open_->setHidden(!allowsMultipleSelection_);
  // Marks made in other folders count too, so Open can be enabled where no row is selected.
  open_->setEnabled(!marked_.empty());
}

// Lists a folder: folders and files by name, hidden names left out.
void UIDocumentPickerViewController::showFolder(const std::string& folder) {
  folder_ = folder;
  // Refilling entries_ invalidates pointers that entryAt gave out earlier.
  entries_.clear();
  std::error_code error;
  // The error code forms do not throw: a folder that is missing or cannot be read gives an empty
  // list, and a failure part way keeps the names read so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    // Kept apart from `error` so that one entry whose type cannot be read does not end the loop;
    // it is listed as a file.
    std::error_code ignored;
    entries_.push_back({name, it->is_directory(ignored)});
  }
  // Plain byte order with folders and files mixed, so "Zoo" comes before "apple".
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  updateBar();
  table_->reloadData();
}

void UIDocumentPickerViewController::goUp() {
  const std::string root = documentsFolder();
  // The root is recognised by comparing text. From "/docs/Work" the parent "/docs" is shown.
  if (folder_.empty() || folder_ == root) return;
  showFolder(fs::path(folder_).parent_path().string());
}

// ---- the list

const UIDocumentPickerViewController::Entry* UIDocumentPickerViewController::entryAt(
    const Ref<NSIndexPath>& path) const {
  // The list has one section. A null path, another section, or a row below 0 or past the end gives
  // null, which each caller checks. The pointer leads into entries_ and is good until the next
  // showFolder.
  if (path == nullptr || path->section() != 0 || path->row() < 0) return nullptr;
  const auto row = static_cast<std::size_t>(path->row());
  return row < entries_.size() ? &entries_[row] : nullptr;
}

long UIDocumentPickerViewController::tableView_numberOfRowsInSection(Ref<UITableView>,
                                                                     long section) {
  return section == 0 ? static_cast<long>(entries_.size()) : 0;
}

Ref<UITableViewCell> UIDocumentPickerViewController::tableView_cellForRowAtIndexPath(
    Ref<UITableView> table, Ref<NSIndexPath> path) {
  const Entry* entry = entryAt(path);
  if (table == nullptr || entry == nullptr) return nullptr;
  Ref<UITableViewCell> cell = UITableViewTextCell::dequeueCellWithText(
      table, kReuseIdentifier, entry->name, UITableViewTextCell::insetLabelFrame(table));
  const std::string full = joined(folder_, entry->name);
  // Set both ways because a reused cell may carry another row's state. This also brings marks back
  // into view when a folder is visited again.
  cell->setSelected(std::find(marked_.begin(), marked_.end(), full) != marked_.end());
  return cell;
}

void UIDocumentPickerViewController::tableView_didSelectRowAtIndexPath(Ref<UITableView>,
                                                                       Ref<NSIndexPath> path) {
  const Entry* entry = entryAt(path);
  // After a pick or cancel, taps that still arrive are ignored.
  if (entry == nullptr || ended_) return;
  const std::string full = joined(folder_, entry->name);
  // Returns at once, since showFolder has replaced the entry this pointer led to. `full` is a
  // separate string and outlives the refill.
  if (entry->isFolder) return showFolder(full);
  if (!allowsMultipleSelection_) {
    // Without multiple selection one tap on a file ends the picker; no mark is made.
    return pickDocumentsAtURLs(
        NSArray::arrayWithObjects({NSString::make(PercentEncoding::fileURLWithPath(full))}));
  }
  if (std::find(marked_.begin(), marked_.end(), full) == marked_.end()) {
    marked_.push_back(full);
  } else {
    // Marked in an earlier visit of this folder: the list did not know it as selected.
    std::erase(marked_, full);
    table_->deselectRowAtIndexPath_animated(path, false);
  }
  updateBar();
}

void UIDocumentPickerViewController::tableView_didDeselectRowAtIndexPath(Ref<UITableView>,
                                                                         Ref<NSIndexPath> path) {
  const Entry* entry = entryAt(path);
  // Folders are never put in marked_, so there is nothing to take out for them.
  if (entry == nullptr || entry->isFolder || ended_) return;
  const std::string full = joined(folder_, entry->name);
  std::erase(marked_, full);
  updateBar();
}

void UIDocumentPickerViewController::openMarked() {
  if (marked_.empty()) return;
  std::vector<Ref<NSObject>> urls;
  // The URLs go out in the order the files were marked, across all folders visited.
  for (const std::string& path : marked_)
    urls.push_back(NSString::make(PercentEncoding::fileURLWithPath(path)));
  pickDocumentsAtURLs(NSArray::arrayWithObjects(std::move(urls)));
}

// ---- the end

bool UIDocumentPickerViewController::takeEnd() {
  // Turns true once and is never set back here: the first caller gets true and goes on, later ones
  // get false. A Cancel tapped after a pick therefore does nothing.
  if (ended_) return false;
  ended_ = true;
  return true;
}

void UIDocumentPickerViewController::pickDocumentsAtURLs(const Ref<NSArray>& urls) {
  if (!takeEnd()) return;
  // Holds the picker through the rest of the call, since the dismissal may drop the last other
  // reference to it.
  auto self = shared_from_this();
  if (presentingViewController() != nullptr)
    dismissViewControllerAnimated_completion(true, nullptr);
  // Sent after the dismissal has been asked for, so the delegate hears of the choice once the
  // picker is already on its way out.
  objc_msgSend(delegate_.lock(), sel_registerName("documentPicker:didPickDocumentsAtURLs:"), self,
               Ref<NSObject>(urls));
}

void UIDocumentPickerViewController::cancel() {
  // Marked files are not reported: the delegate receives only the picker itself.
  if (!takeEnd()) return;
  auto self = shared_from_this();
  if (presentingViewController() != nullptr)
    dismissViewControllerAnimated_completion(true, nullptr);
  objc_msgSend(delegate_.lock(), sel_registerName("documentPickerWasCancelled:"), self);
}
