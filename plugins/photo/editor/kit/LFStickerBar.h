// The sticker tool's bar: sticker groups, one shown at a time, and the stickers of that
// group; a tap on one hands its picture to the delegate. The default sticker contents are a
// few drawn pictures; the album contents show nothing. Its resources (the groups and the
// group shown) survive between openings. Main thread only.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/uikit/UIButton.h"

class LFStickerBar;

class LFStickerBarDelegate {
 public:
  virtual ~LFStickerBarDelegate() = default;
  // Nil when the chosen content has no picture.
  virtual void lf_stickerBar_didSelectImage(LFStickerBar&, const Ref<UIImage>&) {}
};

class LFStickerBar : public UIView {
  OBJC_CLASS(LFStickerBar, UIView);
  using Json = nlohmann::ordered_json;

  // [{"title", "contents": [names]}...] when none are given.
  static Json defaultGroups();
  // `resource` from an earlier bar (cacheResources), else `groups`, else the defaults.
  static Ref<LFStickerBar> barWithFrame_resource_groups(CGRect frame, const Json& resource,
                                                        const Json& groups);

  std::weak_ptr<LFStickerBarDelegate> delegate;

  const Json& groups() const { return groups_; }
  long shownGroup() const { return shownGroup_; }
  void showGroup(long index);
  Json cacheResources() const;
  // The pictures of the group shown.
  const std::vector<Ref<UIImage>>& stickers() const { return stickers_; }
  void selectSticker(std::size_t index);

 private:
  void build();
  void fillStickers();

  Json groups_;
  long shownGroup_ = 0;
  std::vector<Ref<UIButton>> groupButtons_;
  std::vector<Ref<UIImage>> stickers_;
  Ref<UIView> stickerArea_;
};
