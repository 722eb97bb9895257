/*
 * Keeps one process-wide owner pointer behind a mutex; the pointer is only compared, never
 * dereferenced.
 */
#include "plugins/photo/NXPhotoSession.h"

std::mutex NXPhotoSession::lock_;
const void* NXPhotoSession::owner_ = nullptr;

bool NXPhotoSession::begin(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  if (owner_ != nullptr && owner_ != owner) return false;
  owner_ = owner;
  return true;
}

void NXPhotoSession::end(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  // A late call from an earlier owner must not release the present one's session.
  if (owner_ == owner) owner_ = nullptr;
}

bool NXPhotoSession::isRunning() {
  std::lock_guard<std::mutex> guard(lock_);
  return owner_ != nullptr;
}
