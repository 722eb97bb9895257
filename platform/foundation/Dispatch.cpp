/*
 * Maps the C-style dispatch calls onto queue, group and timer objects. Queue calls forward to the
 * queue's virtual async and sync, so the class chosen at creation decides how a block runs. The
 * main and global queues are created on first use and kept for the life of the process. A delayed
 * block goes through an NSTimer before it reaches its queue.
 */
#include "platform/foundation/Dispatch.h"

#include <array>

#include "platform/foundation/ConcurrentDispatchQueue.h"
#include "platform/foundation/MainDispatchQueue.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/SerialDispatchQueue.h"

namespace {

// Values between the named priorities fall into the next lower band: 1 gives index 1, -1 gives 2,
// and anything below -2 gives 3.
std::size_t priorityIndex(long priority) {
  if (priority >= DISPATCH_QUEUE_PRIORITY_HIGH) return 0;
  if (priority >= DISPATCH_QUEUE_PRIORITY_DEFAULT) return 1;
  if (priority >= DISPATCH_QUEUE_PRIORITY_LOW) return 2;
  return 3;
}

}  // namespace

dispatch_queue_t dispatch_get_main_queue() {
  static const dispatch_queue_t* queue =
      new dispatch_queue_t(std::make_shared<MainDispatchQueue>());
  return *queue;
}

dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long /*flags*/) {
  // The order of this array must match the indexes that priorityIndex answers.
  static const auto* queues = new std::array<dispatch_queue_t, 4>{
      std::make_shared<ConcurrentDispatchQueue>("global.high"),
      std::make_shared<ConcurrentDispatchQueue>("global.default"),
      std::make_shared<ConcurrentDispatchQueue>("global.low"),
      std::make_shared<ConcurrentDispatchQueue>("global.background")};
  return (*queues)[priorityIndex(priority)];
}

dispatch_queue_t dispatch_queue_create(const std::string& label, dispatch_queue_attr_t attr) {
  if (attr == DISPATCH_QUEUE_CONCURRENT) return std::make_shared<ConcurrentDispatchQueue>(label);
  return std::make_shared<SerialDispatchQueue>(label);
}

const std::string& dispatch_queue_get_label(const dispatch_queue_t& queue) {
  return queue->label();
}

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block) {
  queue->async(std::move(block));
}

void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block) {
  queue->sync(block);
}

void dispatch_after(double seconds, const dispatch_queue_t& queue, dispatch_block_t block) {
  if (seconds <= 0) {
    queue->async(std::move(block));
    return;
  }
  // The timer's closure shares ownership of the queue, so the queue outlives its creator until the
  // timer fires.
  NSTimer::scheduledTimerWithTimeInterval(
      seconds, false,
      [queue, block = std::move(block)](const Ref<NSTimer>&) { queue->async(block); });
}

dispatch_group_t dispatch_group_create() {
  return std::make_shared<DispatchGroup>();
}

void dispatch_group_enter(const dispatch_group_t& group) {
  group->enter();
}

void dispatch_group_leave(const dispatch_group_t& group) {
  group->leave();
}

void dispatch_group_async(const dispatch_group_t& group, const dispatch_queue_t& queue,
                          dispatch_block_t block) {
  // Entering must come before the submission: if the block itself entered, a wait or notify
  // straight after this call could still see a count of zero.
  group->enter();
  queue->async([group, block = std::move(block)] {
    block();
    group->leave();
  });
}

void dispatch_group_notify(const dispatch_group_t& group, const dispatch_queue_t& queue,
                           dispatch_block_t block) {
  group->notify(queue, std::move(block));
}

long dispatch_group_wait(const dispatch_group_t& group, double seconds) {
  return group->wait(seconds) ? 0 : 1;
}
