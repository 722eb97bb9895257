#pragma once

#include <cstddef>

// Memory for a large buffer, backed by transparent huge pages where the kernel has them.
// Touching fresh memory costs one page fault per 4 KiB page, and on a virtual machine each
// fault may also cost the host's: a buffer of megabytes written once (a download's text, say)
// spends more time in those faults than in the writing. A 2 MiB page needs one, but only
// where the buffer covers it whole, so the buffer starts on a 2 MiB boundary and its size is
// rounded up to whole pages (their room is only address space until written). Kernels
// without the feature give ordinary pages: nothing changes but the speed.
class HugePages {
 public:
  static constexpr std::size_t kPageSize = std::size_t{2} << 20;

  // At least `size` bytes at a 2 MiB boundary; null when the memory cannot be mapped.
  static void* allocate(std::size_t size);
  // Gives back what allocate(size) answered.
  static void release(void* data, std::size_t size);
};
