#pragma once

#include <string>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

// The plain one-line row the stand-in's own lists show: a default-style cell reused under an
// identifier, its text in one label made on first use inside the content view.
class UITableViewTextCell {
 public:
  // `labelFrame` places the label when it is made (content view coordinates).
  static Ref<UITableViewCell> dequeueCellWithText(const Ref<UITableView>& table,
                                                  const std::string& reuseIdentifier,
                                                  const std::string& text, CGRect labelFrame);
  // The usual frame: 16 points in from both sides, one row high.
  static CGRect insetLabelFrame(const Ref<UITableView>& table);
};
