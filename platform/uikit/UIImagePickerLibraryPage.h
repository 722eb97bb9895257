#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class UIImagePickerController;

// The library source's page inside the image picker: one row per media file of the photo
// library's folder (relative paths, hidden names and the picker's unwanted media types left
// out) and "Cancel". A tapped row hands its file to the picker (weak). Main thread only.
class UIImagePickerLibraryPage : public UIViewController {
  OBJC_CLASS(UIImagePickerLibraryPage, UIViewController);

  static Ref<UIImagePickerLibraryPage> pageForPicker(const Ref<UIImagePickerController>& picker);

  void viewDidLoad() override;

  long tableView_numberOfRowsInSection(Ref<UITableView> table, long section);
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path);
  void tableView_didSelectRowAtIndexPath(Ref<UITableView> table, Ref<NSIndexPath> path);

 private:
  struct Entry {
    std::string relativePath;
    bool video = false;
  };

  void listFiles();
  const Entry* entryAt(const Ref<NSIndexPath>& path) const;

  WeakRef<UIImagePickerController> picker_;
  std::string folder_;
  std::vector<Entry> entries_;
  Ref<UITableView> table_;
};
