#pragma once

#include <vector>

#include "platform/objc/NSObject.h"

// An immutable ordered list of objects, as events and delegate calls hand them over.
class NSArray : public NSObject {
  OBJC_CLASS(NSArray, NSObject);

  static Ref<NSArray> arrayWithObjects(std::vector<Ref<NSObject>> objects);

  unsigned long count() const { return objects_.size(); }
  // Null past the end.
  Ref<NSObject> objectAtIndex(unsigned long index) const;
  const std::vector<Ref<NSObject>>& objects() const { return objects_; }

 protected:
  std::vector<Ref<NSObject>> objects_;
};
