#include "plugins/media/video/DemoDanmakuCell.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(DemoDanmakuCell) {}

void DemoDanmakuCell::prepareForReuse() {
  DanmakuCell::prepareForReuse();
  layer()->setBorderWidth(0);
}
