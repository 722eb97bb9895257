// The system's limited-library sheet: every file of the photo library by its path, the ones
// the application may see checked, and "Done". A tap on a row checks or unchecks it; "Done"
// makes the checked files the application's limited selection (one change notice) and closes
// the sheet. Main thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

class PHLimitedLibrarySheet : public UIViewController {
  OBJC_CLASS(PHLimitedLibrarySheet, UIViewController);

  void viewDidLoad() override;
  void doneButtonClick();

  long tableView_numberOfRowsInSection(Ref<UITableView> table, long section);
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path);
  void tableView_didSelectRowAtIndexPath(Ref<UITableView> table, Ref<NSIndexPath> path);

  const std::vector<std::string>& files() const { return files_; }
  const std::set<std::string>& checked() const { return checked_; }
  Ref<UITableView> tableView() const { return table_; }

 private:
  const std::string* fileAt(const Ref<NSIndexPath>& path) const;

  std::vector<std::string> files_;
  std::set<std::string> checked_;
  Ref<UITableView> table_;
};
