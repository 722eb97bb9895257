/*
 * Moves contact pictures between address book records and pages. On the way out, the image bytes
 * are hashed, written once under that hash in the documents folder and answered as a page path. On
 * the way in, a page's value is read either as a Base64 data URL or as a file path, and both are
 * held to the byte cap from maxBytes. Readers report failure as nullopt with a reason text, while
 * the outgoing side answers null.
 */
#include "plugins/core/contacts/NXContactPhoto.h"

#include <filesystem>
#include <regex>

#include "host/KJPathUtil.h"
#include "host/MVRCoreAppFrame.h"
#include "host/NXPlugin.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/CryptoLibrary.h"
#include "platform/foundation/NumberCast.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/Runtime.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
constexpr const char* kFilesClass = "NXFile";

// An empty result means that the crypto library is absent or the digest failed; a real digest is
// 64 characters long. Each byte gives two digits, high half first: 0xAF becomes "af".
std::string sha256Hex(const std::string& bytes) {
  const CryptoLibrary* crypto = CryptoLibrary::load();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (crypto == nullptr || crypto->EVP_Digest(bytes.data(), bytes.size(), digest, &length,
                                              crypto->EVP_sha256(), nullptr) != 1) {
    return "";
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// The files module's read rule, reached by name like any other module.
bool filesModuleAllowsRead(const std::string& path, const Ref<MVRAppContext>& context) {
  Class files = NSClassFromString(kFilesClass);
  SEL allowRead = sel_registerName("allowRead:");
  // Every obstacle counts as a refusal: no files class, no such method, or an instance that is no
  // plugin. The selector is checked before the call because it is sent by name with no
  // compile-time check.
  if (files == nullptr || !class_respondsToSelector(files, allowRead)) return false;
  auto module = std::dynamic_pointer_cast<NXPlugin>(class_createInstance(files));
  if (module == nullptr) return false;
  // The new instance gets the caller's context before it is asked, so the rule is applied for this
  // application.
  module->initWithWebView_withAppContxt(nullptr, context);
  return objc_msgSend<bool>(module, allowRead, path);
}

// Bytes count as an image only when decoding also yields pixels.
bool decodesAsImage(const std::string& bytes) {
  auto image = UIImage::imageWithData(ImageBytes(bytes.begin(), bytes.end()));
  return image != nullptr && image->pixels() != nullptr;
}

std::optional<std::string> readDataURL(const std::string& value, std::size_t start, long cap,
                                       std::string& failure) {
  // Four text characters carry three bytes: a longer text cannot fit under the cap.
  if ((value.size() - start) / 4 * 3 > static_cast<std::size_t>(cap)) {
    failure = "the data URL is larger than the contact photo limit";
    return std::nullopt;
  }
  auto bytes = Base64::decode(std::string_view(value).substr(start));
  if (!bytes) failure = "the data URL is not Base64";
  // The check above is an estimate that spares decoding a text far over the cap; the decoded size
  // is what finally counts.
  if (bytes && bytes->size() > static_cast<std::size_t>(cap)) {
    failure = "the data URL is larger than the contact photo limit";
    return std::nullopt;
  }
  return bytes;
}

// Resolves the page's path against the frame's base URL, then checks in rising order of cost: read
// rule, file type, size, content. Failure texts quote the page's own value, not the resolved
// system path.
std::optional<std::string> readPath(const std::string& value, const NXPlugin& plugin, long cap,
                                    std::string& failure) {
  const auto context = plugin.appContext();
  const auto frame = plugin.JSFrameContext();
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(
      value, frame != nullptr ? frame->baseURL() : "", context);
  std::error_code error;
  // The read rule is asked before the file system is touched, and a refusal gives the same text as
  // a missing file, so the page cannot tell them apart.
  if (path.empty() || !filesModuleAllowsRead(path, context) || !fs::is_regular_file(path, error)) {
    failure = "no readable file at " + value;
    return std::nullopt;
  }
  // The size is checked before reading so that an oversized file is never loaded into memory.
  const auto size = fs::file_size(path, error);
  if (error || size > static_cast<std::uintmax_t>(cap)) {
    failure = "the file is larger than the contact photo limit";
    return std::nullopt;
  }
  auto bytes = AtomicFile::read(path);
  if (!bytes) failure = "cannot read " + value;
  // An empty file skips the image check and is returned as empty data, which callers must tell
  // apart from nullopt.
  if (bytes && !bytes->empty() && !decodesAsImage(*bytes)) {
    failure = "the file is not an image";
    return std::nullopt;
  }
  return bytes;
}
}  // namespace

long NXContactPhoto::maxBytes(const Ref<MVRAppContext>& context) {
  if (context == nullptr) return kDefaultMaxBytes;
  const double setting = NXPluginParamHelper::getFloatValueInDict_forKey_defalut(
      context->settings(), "contactsPhotoMaxBytes", kDefaultMaxBytes);
  // A negative or NaN setting fails the comparison and falls back to the default of 10485760
  // bytes. Zero is a valid cap that lets only empty data through.
  return setting >= 0 ? nx_saturate<long>(setting) : kDefaultMaxBytes;
}

Json NXContactPhoto::answerPhotos(const ABRecord& record, const Ref<MVRAppContext>& context) {
  auto bytes = record.copyImageData();
  if (!bytes || context == nullptr) return nullptr;
  const std::string digest = sha256Hex(*bytes);
  if (digest.empty()) return nullptr;
  // The name depends on the bytes alone, so equal pictures share a file. The ".png" ending is
  // fixed, and the bytes are written as they are, whatever their format.
  const std::string path =
      (fs::path(context->appInfo()->documentPath()) / ("photo" + digest + ".png")).string();
  std::error_code error;
  // An existing file of that name is taken to hold the same bytes and is not written again.
  if (!fs::is_regular_file(path, error) && !AtomicFile::write(path, *bytes)) return nullptr;
  std::string pagePath = KJPathUtil::relativePath_withContext(path, context);
  // A file without a page-relative form is answered by its system path.
  if (pagePath.empty()) pagePath = path;
  return Json::array({Json{{"value", pagePath}, {"type", "url"}, {"pref", "false"}}});
}

// A value that does not start with an image data URL header is treated as a path.
std::optional<std::string> NXContactPhoto::readPageValue(const std::string& value,
                                                         const NXPlugin& plugin,
                                                         std::string& failure) {
  static const std::regex kDataURL("^data:image/.*base64,");
  const long cap = maxBytes(plugin.appContext());
  std::smatch match;
  // The prefix is searched within a bounded head: a data URL's header is short, and the
  // pattern's ".*" must not scan megabytes of Base64.
  const std::string head = value.substr(0, 256);
  if (std::regex_search(head, match, kDataURL)) {
    // The pattern is anchored at the start, so the match length is also where the Base64 text
    // begins: 22 for "data:image/png;base64,".
    return readDataURL(value, static_cast<std::size_t>(match.length(0)), cap, failure);
  }
  return readPath(value, plugin, cap, failure);
}
