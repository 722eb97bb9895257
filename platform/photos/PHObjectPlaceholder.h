#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// Stands for an asset a change is creating: its local identifier is the one the new asset
// has once the change is done.
class PHObjectPlaceholder : public NSObject {
  OBJC_CLASS(PHObjectPlaceholder, NSObject);

  static Ref<PHObjectPlaceholder> withIdentifier(std::string localIdentifier);
  const std::string& localIdentifier() const { return localIdentifier_; }

 private:
  std::string localIdentifier_;
};
