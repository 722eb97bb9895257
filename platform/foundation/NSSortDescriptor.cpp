/*
 * Creates descriptors through objc_new and then fills in the private fields; the empty class block
 * registers no methods with the Objective-C layer.
 */
#include "platform/foundation/NSSortDescriptor.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSSortDescriptor) {}

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKey_ascending(const std::string& key,
                                                                        bool ascending) {
  auto descriptor = objc_new<NSSortDescriptor>();
  descriptor->key_ = key;
  descriptor->ascending_ = ascending;
  return descriptor;
}
