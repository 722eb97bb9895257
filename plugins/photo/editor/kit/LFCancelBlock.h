// A delayed action that can be called off: the block runs once on the main queue after the
// delay, unless the handle is called with YES first. A handle that ran or was cancelled does
// nothing more; calling it with NO leaves the action pending.
#pragma once

#include <functional>

using LFCancelBlock = std::function<void(bool cancel)>;

LFCancelBlock lf_dispatch_block_t(double delay, std::function<void()> block);
