/*
 * Fetches one page and hands it, or a reason for failure, to a single completion. `load` drops
 * what was under way and picks a path by the address: blank pages and files are answered through
 * `answerLater`, while http(s) pages build up in `page_` through the connection's delegate calls.
 * All paths end in `answer`, which clears the loader's state before calling out. `generation_`
 * changes with each `cancel`, and so with each `load`, which lets queued answers notice that they
 * are out of date.
 */
#include "host/MVRPageLoader.h"

#include <fstream>

#include "host/KJPathUtil.h"
#include "host/MVRCore.h"
#include "host/MVRHTMLDocument.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRPageLoader) {
  builder.adopts("KJNetConnectionDelegate")
      .method<&MVRPageLoader::netConnection_didReceiveResponse>("netConnection:didReceiveResponse:")
      .method<&MVRPageLoader::netConnection_didReceiveData>("netConnection:didReceiveData:")
      .method<&MVRPageLoader::netConnectionFinished>("netConnectionFinished:")
      .method<&MVRPageLoader::netConnection_didFailWithError>("netConnection:didFailWithError:");
}

namespace {
// Anything missing on the way gives a JSON null, which fails the callers' number test and so
// leaves them with their default.
const nlohmann::ordered_json& pageLoadSetting(const char* key) {
  static const nlohmann::ordered_json none;
  auto core = MVRCore::Instance();
  if (core == nullptr || core->settings() == nullptr) return none;
  const auto& pageLoad = core->settings()->item("pageLoad");
  if (!pageLoad.is_object() || !pageLoad.contains(key)) return none;
  return pageLoad[key];
}

// Searching backwards from position 0 can match nowhere but at the start, so the rest of the
// address is not scanned.
bool hasScheme(const std::string& url, const char* scheme) {
  return url.rfind(scheme, 0) == 0;
}

// "text/html; charset=utf-8" gives "text/html". Without a semicolon the whole text is kept, and
// blanks left at its end are cut.
std::string mimeTypeOf(const std::string& contentType) {
  std::string type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && type.back() == ' ') type.pop_back();
  return type;
}
}  // namespace

// A setting that is no number or is below 1 gives the default; 2.7 counts as 2.
std::uint64_t MVRPageLoader::maxBytes() {
  const auto& value = pageLoadSetting("maxBytes");
  return value.is_number() && value.get<double>() >= 1 ? value.get<std::uint64_t>()
                                                       : kDefaultMaxBytes;
}

void MVRPageLoader::load(const std::string& url, const Json& headers,
                         const Ref<MVRAppContext>& context, Completion completion) {
  // Must come first: it drops the previous completion uncalled and stops its connection, before
  // the fields below are filled for the new page.
  cancel();
  completion_ = std::move(completion);
  page_ = Page{url, "", "", "", {}};
  expectedSize_ = 0;
  if (url == "about:blank") return answerLater(Page{url, "", "text/html", "utf-8", {}}, "");
  if (hasScheme(url, "file:")) return loadFile(url, context);
  if (hasScheme(url, "http://") || hasScheme(url, "https://")) return loadRemote(url, headers);
  answerLater(std::nullopt, "unsupported URL: " + url);
}

void MVRPageLoader::cancel() {
  // Blocks already queued by `answerLater` cannot be taken back; the new number makes them do
  // nothing when they run.
  ++generation_;
  completion_ = nullptr;
  if (connection_ != nullptr) connection_->cancel();
  connection_ = nullptr;
}

void MVRPageLoader::loadFile(const std::string& url, const Ref<MVRAppContext>& context) {
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(url, "", context);
  if (path.empty()) return answerLater(std::nullopt, "not a file of the application: " + url);
  std::ifstream in(path, std::ios::binary);
  // Opening the path does not prove it is a regular file, since on some platforms a directory
  // opens too.
  if (!in || !KJPathUtil::isFile(path)) return answerLater(std::nullopt, "no such page: " + url);
  const std::uint64_t limit = maxBytes();
  std::string bytes;
  // Room for one byte past the limit tells a full page from one too large without reading the
  // rest. With a limit of 100, a file of 100 bytes reads 100 and passes; one of 5000 reads 101 and
  // is refused.
  bytes.resize(limit + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > limit) return answerLater(std::nullopt, "page larger than the limit: " + url);
  std::string mime = KJPathUtil::getMimeTypeFromPath(path);
  answerLater(Page{url, std::move(bytes), mime.empty() ? "text/html" : mime, "", {}}, "");
}

void MVRPageLoader::loadRemote(const std::string& url, const Json& headers) {
  if (!DeviceNetwork::isReachable()) return answerLater(std::nullopt, "no network: " + url);
  connection_ = objc_new<KJNetConnection>();
  connection_->setDelegate(shared_from_this());
  connection_->setReqMethod("GET");
  connection_->setReqUrl(url);
  connection_->setAllHTTPHeaderFields(headers.is_object() ? headers : Json::object());
  const auto& timeout = pageLoadSetting("timeoutSeconds");
  connection_->setTimeoutInterval(timeout.is_number() ? timeout.get<double>()
                                                      : kDefaultTimeoutSeconds);
  connection_->setMaxBodyBytes(maxBytes());
  // Started last, once the delegate, the request and its limits are in place.
  connection_->start();
}

void MVRPageLoader::answerLater(std::optional<Page> page, std::string error) {
  auto self = std::static_pointer_cast<MVRPageLoader>(shared_from_this());
  WeakRef<MVRPageLoader> weak = self;
  // The block holds the loader weakly, so a queued answer does not keep it alive. If one load
  // queues its answer under generation 1 and a second load raises the number to 2, the first block
  // finds 1 against 2 and stays silent.
  dispatch_async(dispatch_get_main_queue(), [weak, generation = generation_, page = std::move(page),
                                             error = std::move(error)]() mutable {
    auto loader = weak.lock();
    if (loader != nullptr && loader->generation_ == generation)
      loader->answer(std::move(page), error);
  });
}

void MVRPageLoader::answer(std::optional<Page> page, const std::string& error) {
  // The completion is moved out and the fields are cleared before the call, so the callback may
  // start a new `load` on this loader without having it wiped afterwards, and `isLoading` is
  // already false.
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  connection_ = nullptr;
  if (completion) completion(std::move(page), error);
}

void MVRPageLoader::netConnection_didReceiveResponse(const Ref<KJNetConnection>&,
                                                     const Ref<NSHTTPURLResponse>& response) {
  if (response == nullptr) return;
  // The response's address takes the place of the requested one, so that a redirected page carries
  // its final address.
  if (!response->URL().empty()) page_.url = response->URL();
  const std::string contentType = response->valueForHTTPHeaderField("Content-Type");
  page_.mimeType = mimeTypeOf(contentType);
  if (page_.mimeType.empty()) page_.mimeType = "text/html";
  page_.charset = MVRHTMLDocument::charsetOfContentType(contentType);
  // Growing the body by doubling would copy it again at every step.
  const long long length = response->expectedContentLength();
  // An unknown length, or one above the limit, reserves nothing, so an announced size alone cannot
  // claim more memory than a page may have.
  if (length > 0 && static_cast<std::uint64_t>(length) <= maxBytes()) {
    expectedSize_ = static_cast<std::size_t>(length);
    page_.bytes.reserve(expectedSize_);
  }
}

// The page is read as it comes, while the rest of it is still on its way.
void MVRPageLoader::netConnection_didReceiveData(const Ref<KJNetConnection>&,
                                                 const std::string& data) {
  // Appended first, because the document is given the whole body so far and not just the new
  // piece.
  page_.bytes += data;
  page_.document.readArrived(page_.bytes, page_.mimeType, page_.charset, expectedSize_);
}

void MVRPageLoader::netConnectionFinished(const Ref<KJNetConnection>&) {
  // Leaves `page_` moved from; `load` fills it anew before the next page.
  answer(std::optional<Page>(std::move(page_)), "");
}

void MVRPageLoader::netConnection_didFailWithError(const Ref<KJNetConnection>&,
                                                   const Ref<NSError>& error) {
  answer(std::nullopt,
         error == nullptr ? "the page could not be loaded" : error->localizedDescription());
}
