/*
 * Hands out a table cell showing one line of text, reusing a queued cell and its label where it
 * can and making whatever is absent.
 */
#include "platform/uikit/UITableViewTextCell.h"

#include "platform/uikit/UILabel.h"

Ref<UITableViewCell> UITableViewTextCell::dequeueCellWithText(const Ref<UITableView>& table,
                                                              const std::string& reuseIdentifier,
                                                              const std::string& text,
                                                              CGRect labelFrame) {
  Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(reuseIdentifier);
  if (cell == nullptr) {
    cell = objc_new<UITableViewCell>()->initWithStyle_reuseIdentifier(UITableViewCellStyleDefault,
                                                                      reuseIdentifier);
  }
  Ref<UIView> content = cell->contentView();
  Ref<UILabel> label;
  if (!content->subviews().empty()) {
    // The label is looked up by position, as the content view's first subview; the cast gives null
    // for another kind of view.
    label = std::dynamic_pointer_cast<UILabel>(content->subviews().front());
  }
  if (label == nullptr) {
    label = objc_new<UILabel>();
    label->setFrame(labelFrame);
    content->addSubview(label);
  }
  // Set on both paths, because a reused label still holds its previous row's text.
  label->setText(text);
  return cell;
}

CGRect UITableViewTextCell::insetLabelFrame(const Ref<UITableView>& table) {
  // A table 320 wide gives a label 288 wide.
  return CGRectMake(16, 0, table->bounds().size.width - 32, table->rowHeight());
}
