// The native-object plugin's bitmaps: made, loaded, saved, captured, encoded and recycled. File
// work runs on the engine's background runner with what it needs taken on the main thread;
// the bitmap changes and the answer come back on the main thread.
#include <algorithm>

#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppInfo.h"
#include "host/MVRAppWindow.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/uikit/UIImageSnapshot.h"
#include "plugins/ui/NXNativeObj.h"

namespace {

using Json = NXNativeObj::Json;

// Anything but a string reads as empty, so an absent callback id or bitmap id becomes "" instead
// of throwing.
std::string text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

bool nonEmptyText(const Json& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

// Returns a reference into the object, valid as long as the object is, or to a shared null when
// the key is missing. Callers can therefore test the type or compare with true without checking
// for the key first.
const Json& field(const Json& object, const char* key) {
  static const Json none;
  if (!object.is_object()) return none;
  auto found = object.find(key);
  return found == object.end() ? none : *found;
}

// A dot before the last slash belongs to a folder name: "a.b/c" gives "", while "a/pic.PNG" gives
// "png".
std::string lowerExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return ASCIIText::lowercased(path.substr(dot + 1));
}

}  // namespace

std::string NXNativeObj::errorMsgWithCode(long code) const {
  switch (code) {
    case 9:
      return "Not 'DataUrl' data";
    case 10:
      return "Unsupported image data";
    case 11:
      return "No image data";
    case 12:
      return "Image data conversion failed";
    case 13:
      return "The specified bitmap object was not found";
    default:
      return NXPlugin::errorMsgWithCode(code);
  }
}

void NXNativeObj::answer(const std::string& callbackId, long code, const Json& success) const {
  if (code == NXBitmapObj::kOK) {
    toSucessCallback_withJSON(callbackId, success);
  } else {
    toErrorCallback_withCode(callbackId, code);
  }
}

// A linear search in creation order. Bitmap() does not refuse an id already in use, so a later
// duplicate stays hidden behind the first until clear() removes that one.
Ref<NXBitmapObj> NXNativeObj::getBitmap(const Json& bitmapID) const {
  if (!bitmapID.is_string()) return nullptr;
  const std::string wanted = ASCIIText::lowercased(bitmapID.get<std::string>());
  for (const auto& bitmap : bitmapObjs_) {
    if (ASCIIText::lowercased(bitmap->uuid()) == wanted) return bitmap;
  }
  return nullptr;
}

// Nothing is answered here. An id that is no string is stored as "", which keeps the bitmap out of
// getItems(), and a path that is no string is passed on as an empty one.
void NXNativeObj::Bitmap(Ref<NXMethod> method) {
  const Json& name = method->getArgumentAtIndex(1);
  const Json& path = method->getArgumentAtIndex(2);
  const std::string system = path.is_string()
                                 ? KJPathUtil::h5Path2SysPath_basePath_context(
                                       path.get<std::string>(), baseURL(), appContext())
                                 : std::string();
  bitmapObjs_.push_back(NXBitmapObj::bitmapWithID_name_path(
      text(method->getArgumentAtIndex(0)),
      name.is_string() ? std::optional(name.get<std::string>()) : std::nullopt, system));
}

// A missing id, an empty path or a path that does not resolve answers -1; an id without a bitmap
// answers kNotFound. These checks end the call before any background work starts.
void NXNativeObj::load(Ref<NXMethod> method) {
  const std::string callbackId = text(method->getArgumentAtIndex(2));
  const Json& path = method->getArgumentAtIndex(1);
  if (!method->getArgumentAtIndex(0).is_string() || !nonEmptyText(path)) {
    return toErrorCallback_withCode(callbackId, -1);
  }
  auto bitmap = getBitmap(method->getArgumentAtIndex(0));
  if (bitmap == nullptr) return toErrorCallback_withCode(callbackId, NXBitmapObj::kNotFound);
  const std::string system =
      KJPathUtil::h5Path2SysPath_basePath_context(path.get<std::string>(), baseURL(), appContext());
  if (system.empty()) return toErrorCallback_withCode(callbackId, -1);
  // The plugin is held weakly and the bitmap strongly: a bitmap cleared during the read still
  // takes the result, but the answer is dropped once the plugin is gone.
  WeakRef<NXNativeObj> weak = std::static_pointer_cast<NXNativeObj>(self());
  MVRCore::runInBackgroud([weak, bitmap, system, callbackId] {
    auto loaded = std::make_shared<NXBitmapObj::Loaded>(NXBitmapObj::readFile(system));
    MVRCore::runInMainThread([weak, bitmap, loaded, callbackId] {
      // Applied before the answer, so a page that uses the bitmap in its callback finds the result
      // already in place.
      bitmap->applyLoaded(*loaded);
      if (auto plugin = weak.lock()) plugin->answer(callbackId, loaded->code, 0);
    });
  });
}

void NXNativeObj::loadBase64Data(Ref<NXMethod> method) {
  const std::string callbackId = text(method->getArgumentAtIndex(2));
  const Json& data = method->getArgumentAtIndex(1);
  if (!method->getArgumentAtIndex(0).is_string() || !nonEmptyText(data)) {
    return toErrorCallback_withCode(callbackId, -1);
  }
  auto bitmap = getBitmap(method->getArgumentAtIndex(0));
  if (bitmap == nullptr) return toErrorCallback_withCode(callbackId, NXBitmapObj::kNotFound);
  // Unlike load(), this decodes on the calling thread, so the answer goes out before the call
  // returns.
  answer(callbackId, bitmap->loadBase64Data(data.get<std::string>()), 0);
}

void NXNativeObj::save(Ref<NXMethod> method) {
  const std::string callbackId = text(method->getArgumentAtIndex(3));
  const Json& target = method->getArgumentAtIndex(1);
  if (!method->getArgumentAtIndex(0).is_string() || !nonEmptyText(target)) {
    return toErrorCallback_withCode(callbackId, -1);
  }
  auto bitmap = getBitmap(method->getArgumentAtIndex(0));
  if (bitmap == nullptr) return toErrorCallback_withCode(callbackId, NXBitmapObj::kNotFound);
  NXBitmapObj::SaveRequest request;
  // Taken now, on the main thread, so the background write uses the image the bitmap had when the
  // page called.
  request.image = bitmap->imgObj();
  request.target = KJPathUtil::h5Path2SysPath_basePath_context(target.get<std::string>(), baseURL(),
                                                               appContext());
  const Json& options = method->getArgumentAtIndex(2);
  if (options.is_object()) {
    // Just a JSON true counts; 1 or "true" compares unequal. Without an options object the request
    // keeps its own defaults for everything set in this block.
    request.overwrite = field(options, "overwrite") == true;
    const Json& format = field(options, "format");
    // Either sign is enough: a target ending in ".png" is written as PNG even when "format" names
    // something else.
    request.png =
        (format.is_string() && ASCIIText::lowercased(format.get<std::string>()) == "png") ||
        lowerExtension(request.target) == "png";
    const Json& quality = field(options, "quality");
    // Percent to a fraction between 0.2 and 1: 5 is raised to 20 and gives 0.2, 250 is cut to 100
    // and gives 1, and a missing quality gives 0.5.
    request.quality =
        std::clamp(quality.is_number() ? quality.get<double>() : 50.0, 20.0, 100.0) / 100;
    std::string error;
    const CGRect clip = NXNativeView::getValueFromJSRect_withReferenceSize_error(
        field(options, "clip"), request.image ? request.image->size() : CGSize{}, &error);
    // A clip that cannot be read leaves the request without one and does not fail the save.
    if (error.empty()) request.clip = clip;
  }
  const double scale = request.image ? request.image->scale() : 1;
  // The file name depends on the image's scale: an image at scale 2 asks for the name for 2, while
  // scale 1, a smaller one or no image asks for the name for 1.
  const std::string final =
      NXBitmapObj::getRetainPath_scale(request.target, scale > 1 ? std::lround(scale) : 1);
  // Checked on the name actually written, before any folder is made.
  if (request.target.empty() || !KJPathUtil::allowsWritePath_withContext(final, appContext())) {
    return toErrorCallback_withCode(callbackId, -1);
  }
  WeakRef<NXNativeObj> weak = std::static_pointer_cast<NXNativeObj>(self());
  MVRCore::runInBackgroud([weak, bitmap, request, callbackId] {
    auto saved = std::make_shared<NXBitmapObj::Saved>(NXBitmapObj::saveToFile(request));
    MVRCore::runInMainThread([weak, bitmap, request, saved, callbackId] {
      // The outcome reaches the bitmap on the main thread, whether or not the plugin still exists
      // to answer.
      bitmap->applySaved(request, *saved);
      if (auto plugin = weak.lock()) plugin->answer(callbackId, saved->code, saved->result);
    });
  });
}

void NXNativeObj::captureWebview(Ref<NXMethod> method) {
  const std::string callbackId = text(method->getArgumentAtIndex(2));
  auto bitmap = getBitmap(method->getArgumentAtIndex(0));
  if (bitmap == nullptr) return toErrorCallback_withCode(callbackId, NXBitmapObj::kNotFound);
  auto context = appContext();
  auto frame = context && context->appWindow()
                   ? context->appWindow()->getFrameByID(text(method->getArgumentAtIndex(1)))
                   : nullptr;
  if (frame == nullptr) return toErrorCallback_withCode(callbackId, -99);
  const Json& options = method->getArgumentAtIndex(3);
  std::string error;
  CGRect rect = NXNativeView::getValueFromJSRect_withReferenceSize_error(
      field(options, "clip"), frame->bounds().size, &error);
  // An unreadable clip falls back to the whole frame.
  if (!error.empty()) rect = frame->bounds();
  auto image = UIImageSnapshot::screenshot_clipRect(frame, rect);
  if (image == nullptr) return toErrorCallback_withCode(callbackId, NXBitmapObj::kEncodingFailed);
  // Without the check the image is set and answered at once. With it, the bitmap keeps its old
  // image until the background scan for pure white is done.
  if (field(options, "check") != true) {
    bitmap->setImgObj(image);
    return answer(callbackId, NXBitmapObj::kOK, 0);
  }
  WeakRef<NXNativeObj> weak = std::static_pointer_cast<NXNativeObj>(self());
  MVRCore::runInBackgroud([weak, bitmap, image, callbackId] {
    const bool white = UIImageSnapshot::checkImageIsPureWhite(image);
    MVRCore::runInMainThread([weak, bitmap, image, white, callbackId] {
      // A white capture is taken for a page not drawn yet: the old image stays.
      if (!white) bitmap->setImgObj(image);
      if (auto plugin = weak.lock()) {
        plugin->answer(callbackId, white ? NXBitmapObj::kNotFound : NXBitmapObj::kOK, 0);
      }
    });
  });
}

// An unknown bitmap and one that yields no data both give undefined.
std::string NXNativeObj::toBase64Data(Ref<NXMethod> method) {
  auto bitmap = getBitmap(method->getArgumentAtIndex(0));
  const auto url = bitmap ? bitmap->toBase64Data() : std::nullopt;
  return url ? resultWithString(*url) : resultWithUndefined();
}

std::string NXNativeObj::getItems(Ref<NXMethod>) {
  Json items = Json::array();
  for (const auto& bitmap : bitmapObjs_) {
    if (!bitmap->uuid().empty()) items.push_back(bitmap->toJSON());
  }
  return resultWithJSON(items);
}

// Matches createId(), not the uuid that getBitmap() compares; a bitmap without one is passed over,
// and the first match wins.
std::string NXNativeObj::getBitmapById(Ref<NXMethod> method) {
  const Json& name = method->getArgumentAtIndex(0);
  if (!name.is_string()) return resultWithUndefined();
  const std::string wanted = ASCIIText::lowercased(name.get<std::string>());
  for (const auto& bitmap : bitmapObjs_) {
    if (bitmap->createId() && ASCIIText::lowercased(*bitmap->createId()) == wanted) {
      return resultWithJSON(bitmap->toJSON());
    }
  }
  return resultWithUndefined();
}

// This drops just the list's reference, so a load, save or capture under way keeps the bitmap
// alive and still answers.
void NXNativeObj::clear(Ref<NXMethod> method) {
  auto bitmap = getBitmap(method->getArgumentAtIndex(0));
  auto found = std::find(bitmapObjs_.begin(), bitmapObjs_.end(), bitmap);
  if (bitmap && found != bitmapObjs_.end()) bitmapObjs_.erase(found);
}

// The bitmap stays in the list and can still be found by its id, unlike after clear(). The app's
// temporary folder is needed, so nothing happens without a context.
void NXNativeObj::bitmapRecycle(Ref<NXMethod> method) {
  auto bitmap = getBitmap(method->getArgumentAtIndex(0));
  auto context = appContext();
  if (bitmap && context) bitmap->recycle(context->appInfo()->tmpPath());
}
