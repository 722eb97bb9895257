#pragma once

#include "platform/objc/NSObject.h"

class NXMapBubbleView;

// Hears taps on a marker's bubble.
class NXMapBubbleViewDelegate {
 public:
  virtual ~NXMapBubbleViewDelegate() = default;
  virtual void click(const Ref<NXMapBubbleView>& sender) = 0;
};
