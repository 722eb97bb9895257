// Views whose construction needs their frame are made with it directly: `objc_new` would run
// the construction once with a zero frame first.
#pragma once

#include <memory>

#include "platform/graphics/CGGeometry.h"

template <class T>
std::shared_ptr<T> lf_viewWithFrame(CGRect frame) {
  auto view = std::make_shared<T>();
  view->initWithFrame(frame);
  return view;
}
