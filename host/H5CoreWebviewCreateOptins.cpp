/*
 * Makes the options object and registers four of its getters with the Objective-C style runtime;
 * the name and styles are not registered here.
 */
#include "host/H5CoreWebviewCreateOptins.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5CoreWebviewCreateOptins) {
  builder.method<&H5CoreWebviewCreateOptins::baseUrl>("baseUrl")
      .method<&H5CoreWebviewCreateOptins::UUID>("UUID")
      .method<&H5CoreWebviewCreateOptins::openedWebviewId>("openedWebviewId")
      .method<&H5CoreWebviewCreateOptins::immediatelyLoad>("immediatelyLoad");
}

Ref<H5CoreWebviewCreateOptins> H5CoreWebviewCreateOptins::createOptions() {
  return objc_new<H5CoreWebviewCreateOptins>();
}
