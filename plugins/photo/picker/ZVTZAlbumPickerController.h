// The picker's root page: the library's albums, each opening its grid. The albums are fetched
// on a global queue and shown on the main queue; the first load lists them without their
// assets and then loads again with them. Main thread only otherwise.
#pragma once

#include <vector>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "plugins/photo/picker/ZVTZAlbumCell.h"

class ZVTZImagePickerController;

class ZVTZAlbumPickerController : public UIViewController {
  OBJC_CLASS(ZVTZAlbumPickerController, UIViewController);

  long columnNumber = 4;
  bool isFirstAppear = true;
  std::vector<Ref<ZVTZAlbumModel>> albumArr;
  Ref<UITableView> tableView() const { return tableView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated);
  void configTableView();

  long tableView_numberOfRowsInSection(Ref<UITableView> table, long section);
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path);
  void tableView_didSelectRowAtIndexPath(Ref<UITableView> table, Ref<NSIndexPath> path);

 private:
  Ref<ZVTZImagePickerController> picker() const;
  void showAlbums(std::vector<Ref<ZVTZAlbumModel>> albums);

  Ref<UITableView> tableView_;
};
