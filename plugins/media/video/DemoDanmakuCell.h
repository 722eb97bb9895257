#pragma once

#include "platform/uikit/DanmakuCell.h"

// The cell a comment is shown in: a reused cell loses the border a comment of one's own had.
class DemoDanmakuCell : public DanmakuCell {
  OBJC_CLASS(DemoDanmakuCell, DanmakuCell);

  void prepareForReuse() override;
};
