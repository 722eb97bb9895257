#include "plugins/photo/editor/kit/LFCancelBlock.h"

#include <memory>

#include "platform/foundation/Dispatch.h"

LFCancelBlock lf_dispatch_block_t(double delay, std::function<void()> block) {
  // Main queue only on both sides, so a plain flag is enough.
  auto finished = std::make_shared<bool>(false);
  dispatch_after(delay, dispatch_get_main_queue(), [finished, block = std::move(block)] {
    if (*finished) return;
    *finished = true;
    if (block) block();
  });
  return [finished](bool cancel) {
    if (cancel) *finished = true;
  };
}
