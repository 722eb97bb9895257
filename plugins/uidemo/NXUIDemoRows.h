#pragma once

#include "platform/uikit/UITableView.h"

// The demo table's data source: `count` rows titled "Row 1" onwards, each a plain cell with one
// label.
class NXUIDemoRows : public NSObject {
  OBJC_CLASS(NXUIDemoRows, NSObject);

  static constexpr long count = 100;

  long tableView_numberOfRowsInSection(Ref<UITableView> table, long section);
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path);
};
