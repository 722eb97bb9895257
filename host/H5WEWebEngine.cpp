/*
 * Keeps the page history and drives each load as a chain of main-queue turns. Loads, back, forward
 * and reload end in navigate, which starts the chain; step posts the load states, pauses to fetch
 * the page, and arrived commits it and resumes. A generation number ties the queued turns and
 * replies to their load: stopping raises it, and whatever carries an older number is ignored. The
 * history entries and the index are the shared state, and the index must point at an entry
 * whenever the list is not empty.
 */
#include "host/H5WEWebEngine.h"

#include <fstream>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRScriptContext.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5WEWebEngine) {
  builder.method<&H5WEWebEngine::webview>("webview")
      .method<&H5WEWebEngine::pageurl>("pageurl")
      .method<&H5WEWebEngine::stopLoading>("stopLoading")
      .method<&H5WEWebEngine::goBack>("goBack")
      .method<&H5WEWebEngine::goForward>("goForward")
      .method<&H5WEWebEngine::canGoBack>("canGoBack")
      .method<&H5WEWebEngine::canGoForward>("canGoForward");
}

namespace {
// Load states after the page arrived, one a turn; progress rides as [frame, fraction].
struct LoadStep {
  const char* name;
  double progress;  // below 0: a plain post
};
constexpr LoadStep kLoadSteps[] = {
    {MVRCoreAppFrameWillLoadNotificationKey, -1},
    {MVRCoreAppFrameProgressChangeNotificationKey, 0.1},
    {MVRCoreAppFrameProgressChangeNotificationKey, 1},
    {MVRCoreAppFrameDidLoadNotificationKey, -1},
    {MVRCoreAppFrameRenderingNotificationKey, -1},
    {MVRCoreAppFrameRenderedNotificationKey, -1},
};
// The step after which the page is fetched; the rest follow its arrival.
constexpr std::size_t kFetchAfterStep = 1;
// A preload script larger than this is not run.
constexpr std::size_t kMaxPreloadBytes = std::size_t{1} << 20;

std::optional<std::string> readCapped(const std::string& path, std::size_t cap) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than the cap is requested, so a file that is too large shows itself without
  // being read whole: with a cap of 4, a longer file yields 5 bytes and is refused.
  std::string text(cap + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > cap) return std::nullopt;
  return text;
}
}  // namespace

Ref<H5WEWebEngine> H5WEWebEngine::make(const Ref<MVRCoreAppFrame>& frame) {
  auto engine = objc_new<H5WEWebEngine>();
  engine->setFrame(frame);
  engine->webview_ = H5WEWebView::make(frame);
  return engine;
}

std::string H5WEWebEngine::pageurl() const {
  auto owner = frame();
  return owner == nullptr ? std::string() : owner->pageurl();
}

// The address of the current history entry, while pageurl asks the frame for its own.
std::string H5WEWebEngine::requestURL() const {
  return entries_.empty() ? std::string() : entries_[index_].url;
}

bool H5WEWebEngine::overridesURL(const std::string& url) const {
  if (!overrideOptions_.is_object()) return false;
  auto match = overrideOptions_.find("match");
  if (match == overrideOptions_.end() || !match->is_string()) return false;
  MVRScriptContext context(limits(), MVRScriptContext::Page{});
  // Both strings go in as ASCII-only JSON, whose escapes are valid in a script literal, so quotes
  // or line separators in them cannot end the literal early.
  const auto result = context.evaluate("new RegExp(" + match->dump(-1, ' ', true) + ").test(" +
                                       Json(url).dump(-1, ' ', true) + ")");
  if (result.error) std::fprintf(stderr, "override: %s\n", result.error->c_str());
  // Only a boolean true counts. A bad pattern is logged and treated as no match, so the load goes
  // ahead.
  return result.value && *result.value == true;
}

void H5WEWebEngine::loadRequest(const std::string& url, const Json& headers) {
  auto owner = frame();
  if (owner == nullptr) return;
  // An overridden address is reported to the frame and leaves the history and the current page
  // alone.
  if (overridesURL(url)) return owner->postOverrideUrlLoading(url);
  // Headers stay with the entry, so going back or reloading sends them again.
  push({url, headers.is_object() ? headers : Json(), std::nullopt});
}

// The bytes are stored in the history entry, so coming back to this page needs no network.
void H5WEWebEngine::loadData(std::string bytes, std::string mimeType, std::string charset,
                             const std::string& baseURL) {
  const std::string url = baseURL.empty() ? "about:blank" : baseURL;
  push({url, Json(),
        MVRPageLoader::Page{url, std::move(bytes), std::move(mimeType), std::move(charset), {}}});
}

void H5WEWebEngine::push(Entry entry) {
  // A new page drops the forward entries: with A, B, C and the index on B, adding D gives A, B, D.
  // The guard matters because resizing an empty list would create a blank entry.
  if (!entries_.empty()) entries_.resize(index_ + 1);
  entries_.push_back(std::move(entry));
  index_ = entries_.size() - 1;
  navigate();
}

void H5WEWebEngine::goBack() {
  if (!canGoBack()) return;
  --index_;
  navigate();
}

void H5WEWebEngine::goForward() {
  if (!canGoForward()) return;
  ++index_;
  navigate();
}

// With no history yet, the frame's own address is loaded like a new request, override check
// included. Otherwise the current entry is loaded again without that check.
void H5WEWebEngine::reload() {
  if (entries_.empty()) {
    auto owner = frame();
    if (owner != nullptr && !owner->pageurl().empty()) loadRequest(owner->pageurl(), Json());
    return;
  }
  navigate();
}

void H5WEWebEngine::stopLoading() {
  // Cancelling the loader does not reach turns already queued; the new number makes them stale.
  ++generation_;
  loader_->cancel();
  loading_ = false;
}

void H5WEWebEngine::clear() {
  stopLoading();
  entries_.clear();
  index_ = 0;
  commit(MVRHTMLDocument());
}

void H5WEWebEngine::navigate() {
  auto owner = frame();
  if (owner == nullptr) return;
  // Must come before the first turn is queued, because that turn has to carry the number raised
  // here.
  stopLoading();
  owner->beginNavigation(entries_[index_].url);
  loading_ = true;
  later(generation_, 0);
}

// Each step gets its own turn, which lets other main-queue work run between load states. The weak
// reference lets an engine go while a turn is pending.
void H5WEWebEngine::later(unsigned long generation, std::size_t next) {
  WeakRef<H5WEWebEngine> weak = std::static_pointer_cast<H5WEWebEngine>(shared_from_this());
  dispatch_async(dispatch_get_main_queue(), [weak, generation, next] {
    if (auto engine = weak.lock()) engine->step(generation, next);
  });
}

void H5WEWebEngine::step(unsigned long generation, std::size_t index) {
  auto owner = frame();
  if (generation != generation_ || owner == nullptr || owner->isClosed()) return;
  // Loading ends one turn after the last state was posted.
  if (index >= std::size(kLoadSteps)) {
    loading_ = false;
    return;
  }
  const LoadStep& state = kLoadSteps[index];
  // Compared by content, not by pointer. The frame hears of the finished load before the observers
  // do.
  if (state.name == std::string_view(MVRCoreAppFrameDidLoadNotificationKey))
    owner->webViewDidFinishLoad();
  auto& center = NSNotificationCenter::defaultCenter();
  if (state.progress < 0) {
    center.postNotificationName(state.name, owner);
  } else {
    center.postNotificationName(
        state.name, NSArray::arrayWithObjects({owner, NSNumber::numberWithDouble(state.progress)}));
  }
  // The chain pauses after step 1 and queues nothing; the page's arrival resumes it at step 2.
  if (index == kFetchAfterStep) return fetch(generation);
  later(generation, index + 1);
}

void H5WEWebEngine::fetch(unsigned long generation) {
  auto owner = frame();
  const Entry& entry = entries_[index_];
  WeakRef<H5WEWebEngine> weak = std::static_pointer_cast<H5WEWebEngine>(shared_from_this());
  auto arrive = [weak, generation](std::optional<MVRPageLoader::Page> page,
                                   const std::string& error) {
    if (auto engine = weak.lock()) engine->arrived(generation, std::move(page), error);
  };
  if (entry.data) {
    // Stored data also takes a turn, so the reply comes after this method has returned. The page
    // is copied because its entry may be gone by then.
    dispatch_async(dispatch_get_main_queue(), [arrive, page = *entry.data] { arrive(page, ""); });
    return;
  }
  loader_->load(entry.url, entry.headers, owner->appContext(), std::move(arrive));
}

void H5WEWebEngine::arrived(unsigned long generation, std::optional<MVRPageLoader::Page> page,
                            const std::string& error) {
  // A reply for a load that was stopped or replaced is dropped here, before it can touch the
  // document.
  if (generation != generation_) return;
  if (!page) return fail(error);
  auto document = MVRHTMLDocument::fromBytes(page->bytes, page->mimeType, page->charset,
                                             std::move(page->document));
  if (!document) return fail("the page is not text in its character set: " + page->url);
  // After a redirect the entry takes the final address, so a reload goes straight there, and the
  // frame is told before the document is committed.
  if (auto owner = frame(); owner != nullptr && page->url != entries_[index_].url) {
    entries_[index_].url = page->url;
    owner->beginNavigation(page->url);
  }
  commit(std::move(*document));
  later(generation, kFetchAfterStep + 1);
}

// Queues no further step, so the finished and rendered states are not posted. The previous
// document and the failed history entry both stay.
void H5WEWebEngine::fail(const std::string& reason) {
  loading_ = false;
  std::fprintf(stderr, "page load failed: %s\n", reason.c_str());
  if (auto owner = frame()) {
    NSNotificationCenter::defaultCenter().postNotificationName(
        MVRCoreAppFrameLoadFailedNotificationKey, owner);
  }
}

// Order matters: the view gets its text and the frame its title before the preload scripts run
// against the new page.
void H5WEWebEngine::commit(MVRHTMLDocument document) {
  document_ = std::move(document);
  didCommitPage();
  webview_->setDocumentText(document_.takeText());
  if (auto owner = frame()) owner->setDocTitle(document_.title());
  runPreloadScripts();
}

void H5WEWebEngine::runPreloadScripts() {
  for (const std::string& path : preloadScripts_) {
    auto script = readCapped(path, kMaxPreloadBytes);
    if (!script) {
      // A script that is missing or too large is skipped with a message, and the later ones still
      // run in list order.
      std::fprintf(stderr, "preload script not run: %s\n", path.c_str());
      continue;
    }
    runPageScript(*script, nullptr);
  }
}
