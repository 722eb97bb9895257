#include "plugins/ui/NXNWindow.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXNWindow) {
  builder.method<&NXNWindow::pageInStyle>("pageInStyle")
      .method<&NXNWindow::callbakcId>("callbakcId");
}

// The options go first, so nothing the base still tears down can reach stale ones.
NXNWindow::~NXNWindow() {
  options_.clear();
  options_ = nullptr;
  callbakcId_.clear();
  pageInStyle_.clear();
}
