#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

using UIDocumentPickerMode = long;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeImport = 0;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeOpen = 1;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeExportToService = 2;
inline constexpr UIDocumentPickerMode UIDocumentPickerModeMoveToService = 3;

// The system's document picker. It browses the device's files folder (`documentsFolder`,
// device/Files/ under the sandbox root): one row per file or folder, by name, hidden names
// left out; tapping a folder opens it and "Back" goes up, never above the folder itself.
// Tapping a file picks it at once, or, with multiple selection, marks it (a second tap clears
// it) until "Open" picks the marked files in the order they were marked. "Cancel" ends it.
// Picked documents are "file://" URLs (NSString). The delegate (weak) is told once, with
// documentPicker:didPickDocumentsAtURLs: ("v@:@@") or documentPickerWasCancelled: ("v@:@"),
// and the picker dismisses itself. Main thread only.
class UIDocumentPickerViewController : public UIViewController {
  OBJC_CLASS(UIDocumentPickerViewController, UIViewController);

  // The folder every picker browses; set by the launcher (and tests). None: an empty list.
  static void setDocumentsFolder(std::string folder);
  static std::string documentsFolder();

  Ref<UIDocumentPickerViewController> initWithDocumentTypes_inMode(
      const std::vector<std::string>& types, UIDocumentPickerMode mode);

  const std::vector<std::string>& documentTypes() const { return documentTypes_; }
  UIDocumentPickerMode documentPickerMode() const { return mode_; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // How the picker ends; each tells the delegate once.
  void pickDocumentsAtURLs(const Ref<NSArray>& urls);
  void cancel();

  // The folder shown now, and the files marked so far (system paths).
  const std::string& currentFolder() const { return folder_; }
  const std::vector<std::string>& markedFiles() const { return marked_; }

  void viewDidLoad() override;

  // The list's data source and delegate.
  long tableView_numberOfRowsInSection(Ref<UITableView> table, long section);
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path);
  void tableView_didSelectRowAtIndexPath(Ref<UITableView> table, Ref<NSIndexPath> path);
  void tableView_didDeselectRowAtIndexPath(Ref<UITableView> table, Ref<NSIndexPath> path);

 private:
  struct Entry {
    std::string name;
    bool isFolder = false;
  };

  bool takeEnd();
  void showFolder(const std::string& folder);
  void updateBar();
  void openMarked();
  void goUp();
  Ref<UIButton> makeButton(const std::string& title, CGRect frame,
                           void (*action)(UIDocumentPickerViewController&));
  const Entry* entryAt(const Ref<NSIndexPath>& path) const;

  std::vector<std::string> documentTypes_;
  UIDocumentPickerMode mode_ = UIDocumentPickerModeImport;
  bool allowsMultipleSelection_ = false;
  WeakRef<NSObject> delegate_;
  bool ended_ = false;
  std::string folder_;
  std::vector<Entry> entries_;
  std::vector<std::string> marked_;
  Ref<UILabel> title_;
  Ref<UIButton> back_;
  Ref<UIButton> open_;
  Ref<UITableView> table_;
};
