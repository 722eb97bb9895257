// The dispatch calls that modules use, named as on the device. Times are seconds.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoopClock.h"

using dispatch_queue_t = std::shared_ptr<DispatchQueue>;
using dispatch_group_t = std::shared_ptr<DispatchGroup>;
using dispatch_block_t = std::function<void()>;

enum class dispatch_queue_attr_t { serial, concurrent };
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_SERIAL = dispatch_queue_attr_t::serial;
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_CONCURRENT =
    dispatch_queue_attr_t::concurrent;

inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = -32768;

inline constexpr double DISPATCH_TIME_NOW = 0;
inline constexpr double DISPATCH_TIME_FOREVER = RunLoopClock::kForever;

dispatch_queue_t dispatch_get_main_queue();
// All priorities share one worker pool; each priority answers its own queue object.
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);
dispatch_queue_t dispatch_queue_create(const std::string& label,
                                       dispatch_queue_attr_t attr = DISPATCH_QUEUE_SERIAL);
const std::string& dispatch_queue_get_label(const dispatch_queue_t& queue);

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block);
void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block);
// A one-shot timer on the main run loop that then submits `block` to `queue`.
void dispatch_after(double seconds, const dispatch_queue_t& queue, dispatch_block_t block);

dispatch_group_t dispatch_group_create();
void dispatch_group_enter(const dispatch_group_t& group);
void dispatch_group_leave(const dispatch_group_t& group);
void dispatch_group_async(const dispatch_group_t& group, const dispatch_queue_t& queue,
                          dispatch_block_t block);
void dispatch_group_notify(const dispatch_group_t& group, const dispatch_queue_t& queue,
                           dispatch_block_t block);
// Answers 0 when the group emptied, non-zero when `seconds` passed first.
long dispatch_group_wait(const dispatch_group_t& group, double seconds);
