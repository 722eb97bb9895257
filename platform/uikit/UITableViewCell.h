/*
 * Defines the row view that a table view shows, along with the numeric constants for its style,
 * selection look and accessory. The cell carries two kinds of state: what is set up at creation
 * (style, reuse identifier, content view) and what changes from row to row (selection, highlight,
 * accessory). Subclasses hook in through the virtual initializer, the selection and highlight
 * setters and prepareForReuse.
 */
#pragma once

#include <string>

#include "platform/uikit/UIView.h"

using UITableViewCellStyle = long;
// Plain long values, so the compiler accepts any number where a style is expected, and the cell
// stores it unchecked.
inline constexpr UITableViewCellStyle UITableViewCellStyleDefault = 0;
inline constexpr UITableViewCellStyle UITableViewCellStyleValue1 = 1;
inline constexpr UITableViewCellStyle UITableViewCellStyleValue2 = 2;
inline constexpr UITableViewCellStyle UITableViewCellStyleSubtitle = 3;

using UITableViewCellSelectionStyle = long;
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleNone = 0;
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleBlue = 1;
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleGray = 2;
// The default is 3, not 0: a zero value means no selection style, so the field below needs its
// explicit initializer.
inline constexpr UITableViewCellSelectionStyle UITableViewCellSelectionStyleDefault = 3;

using UITableViewCellAccessoryType = long;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryNone = 0;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryDisclosureIndicator = 1;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryDetailDisclosureButton = 2;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryCheckmark = 3;
inline constexpr UITableViewCellAccessoryType UITableViewCellAccessoryDetailButton = 4;

// One row of a table view. Subclasses put their views into `contentView`, which always fills
// the cell, and reset per-row state in prepareForReuse (called before the cell is handed out
// again by dequeueReusableCellWithIdentifier:).
class UITableViewCell : public UIView {
  OBJC_CLASS(UITableViewCell, UIView);

  Ref<NSObject> init() override;
  // Makes the content view, so an override must call this one before it touches contentView().
  Ref<UIView> initWithFrame(CGRect frame) override;
  // init() comes through here too, with the default style and an empty identifier, so overriding
  // this covers both ways of creating a cell.
  virtual Ref<UITableViewCell> initWithStyle_reuseIdentifier(UITableViewCellStyle style,
                                                             std::string reuseIdentifier);

  UITableViewCellStyle style() const { return style_; }
  // Has no setter: the identifier is fixed by initWithStyle_reuseIdentifier and stays empty for a
  // cell made with initWithFrame alone. The reference is valid only while the cell lives.
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Null until an initializer has run.
  Ref<UIView> contentView() const { return contentView_; }
  // Sizes the content view with the cell.
  void resize(CGRect frame);

  bool isSelected() const { return selected_; }
  // The place for a subclass to change its look. An override should call this one, or isSelected()
  // goes on answering the old value.
  virtual void setSelected(bool selected) { selected_ = selected; }
  // Forwards to the virtual setter, so a subclass that overrides setSelected sees both calls.
  void setSelected_animated(bool selected, bool) { setSelected(selected); }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
  UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(UITableViewCellAccessoryType type) { accessoryType_ = type; }
  Ref<UIView> accessoryView() const { return accessoryView_; }
  void setAccessoryView(Ref<UIView> view) { accessoryView_ = std::move(view); }

  // Clears the selection and highlight; subclasses call it from their own.
  virtual void prepareForReuse();

 private:
  void buildContentView();

  UITableViewCellStyle style_ = UITableViewCellStyleDefault;
  std::string reuseIdentifier_;
  // Created once by buildContentView and then kept for the cell's whole life, across reuse.
  Ref<UIView> contentView_;
  bool selected_ = false;
  bool highlighted_ = false;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleDefault;
  UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
  Ref<UIView> accessoryView_;
};
