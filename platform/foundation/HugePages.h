#pragma once

#include <cstddef>

// Asks the kernel to back a large buffer with transparent huge pages. Touching fresh memory
// costs one page fault per 4 KiB page, and on a virtual machine each fault may also cost the
// host's: a buffer of megabytes written once (a download's text, say) spends more time in
// those faults than in the writing. A 2 MiB page needs one. Only the whole 2 MiB pages inside
// the buffer are advised; smaller buffers, and kernels without the feature, are left as they
// are (the advice is a hint: nothing changes but the speed).
class HugePages {
 public:
  static void advise(void* data, std::size_t size);
};
