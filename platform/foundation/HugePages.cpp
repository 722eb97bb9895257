#include "platform/foundation/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

std::size_t wholePages(std::size_t size) {
  return (size + HugePages::kPageSize - 1) & ~(HugePages::kPageSize - 1);
}

}  // namespace

// The mapping is a page larger than asked, so that a 2 MiB boundary falls inside it; the
// parts before that boundary and after the rounded size are unmapped again.
void* HugePages::allocate(std::size_t size) {
  const std::size_t length = wholePages(size);
  if (length == 0 || length < size) return nullptr;
  const std::size_t mapped = length + kPageSize;
  void* map = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = (start + kPageSize - 1) & ~(std::uintptr_t{kPageSize} - 1);
  if (aligned > start) ::munmap(map, aligned - start);
  const std::uintptr_t end = aligned + length;
  if (start + mapped > end) ::munmap(reinterpret_cast<void*>(end), start + mapped - end);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void HugePages::release(void* data, std::size_t size) {
  if (data != nullptr) ::munmap(data, wholePages(size));
}
