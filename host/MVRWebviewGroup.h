#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/MVRCoreAppFrame.h"

// Windows shown one at a time as the pages of a group: every window takes the group's layout
// styles; the selected one is shown (in the place of the one before), the others hidden. A swipe to
// the left on the selected window selects the next page, to the right the previous one. Each change
// of page posts H5CoreWebviewGroupSelectchanged {"id": group id, "page": index}. Main thread only.
class MVRWebviewGroup final : public NSObject {
  OBJC_CLASS(MVRWebviewGroup, NSObject);

  static Ref<MVRWebviewGroup> make(std::string groupID, const nlohmann::ordered_json& styles,
                                   std::vector<Ref<MVRCoreAppFrame>> frames);

  const std::string& groupID() const { return groupID_; }
  const std::vector<Ref<MVRCoreAppFrame>>& frames() const { return frames_; }
  long selectIndex() const { return selectIndex_; }
  // An index outside the pages, or the page already selected, changes nothing.
  void setSelectIndex(long index);
  // The selected page loads the page it was made with, when it has not yet.
  void loadSelectedPage() const;

 private:
  void addSwipes(const Ref<MVRCoreAppFrame>& frame);

  std::string groupID_;
  std::vector<Ref<MVRCoreAppFrame>> frames_;
  long selectIndex_ = 0;
};
