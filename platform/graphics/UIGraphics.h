// The current drawing context of the calling thread, and image contexts that turn a drawing
// into a UIImage, as the device's UIKit offers them.
#pragma once

#include "platform/graphics/CGContext.h"

class UIImage;

// Null when no context is current on this thread.
CGContextRef UIGraphicsGetCurrentContext();
// The caller keeps the context alive until it pops it; a null context is ignored.
void UIGraphicsPushContext(CGContextRef context);
// Pops only what UIGraphicsPushContext pushed: an image context stays current.
void UIGraphicsPopContext();

// A transparent (or, when `opaque`, white) bitmap of `size` points at `scale` pixels per
// point (0: the main screen's scale), made current. An empty or non-finite size, or a
// bitmap over the image pixel cap, makes a null context current until the matching end, so
// nothing drawn meanwhile reaches an outer context.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
void UIGraphicsBeginImageContext(CGSize size);
// What the current image context holds so far; null without one.
Ref<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();
// UIGraphicsEndImageContext answering what UIGraphicsGetImageFromCurrentImageContext would,
// without copying or converting the pixels: the image keeps the context's bitmap, which
// nothing draws into any more.
Ref<UIImage> UIGraphicsEndImageContextTakingImage();
