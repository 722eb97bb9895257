/*
 * Answers the table's questions by computing each row's text from its index, so no row data is
 * stored.
 */
#include "plugins/uidemo/NXUIDemoRows.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UITableViewTextCell.h"

OBJC_IMPLEMENT(NXUIDemoRows) {
  builder.method<&NXUIDemoRows::tableView_numberOfRowsInSection>("tableView:numberOfRowsInSection:")
      .method<&NXUIDemoRows::tableView_cellForRowAtIndexPath>("tableView:cellForRowAtIndexPath:");
}

namespace {
constexpr const char* kReuseIdentifier = "row";
}  // namespace

long NXUIDemoRows::tableView_numberOfRowsInSection(Ref<UITableView>, long section) {
  // The rows belong to section 0; another section is empty.
  return section == 0 ? count : 0;
}

Ref<UITableViewCell> NXUIDemoRows::tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                                   Ref<NSIndexPath> path) {
  if (table == nullptr || path == nullptr) return nullptr;
  // Row indexes start at 0 and titles at 1: index 0 reads "Row 1" and the last, 99, reads "Row
  // 100".
  Ref<UITableViewCell> cell = UITableViewTextCell::dequeueCellWithText(
      table, kReuseIdentifier, "Row " + std::to_string(path->row() + 1),
      CGRectMake(16, 0, 280, 44));
  return cell;
}
