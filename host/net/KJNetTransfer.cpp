/*
 * Carries one HTTP exchange through as many requests as its redirects need, reusing a single easy
 * handle. prepare sets the handle up for the next request, curl then calls onHeader and onBody,
 * and complete either reports the end to the sink or has redirect rewrite request_ for another
 * prepare. Redirects are handled here and not by curl, so cookies, credentials, method and
 * remaining time are settled anew at each step. Whenever prepare or complete answers false, the
 * sink has been given its final event.
 */
#include "host/net/KJNetTransfer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "host/net/KJNetEventSink.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NumberCast.h"

namespace {

// With the count starting at zero, 20 redirects are followed and the 21st fails the exchange.
constexpr int kMaxRedirects = 20;
// A longer time-out (a page may ask for 1e30 ms) waits this long: a year keeps the deadline
// and curl's count of milliseconds far from overflowing.
constexpr std::int64_t kLongestTimeoutMs = 365LL * 24 * 60 * 60 * 1000;
// 262,144 bytes, the same as KJNetEventSink::kMostHeld; onBody still gets at most
// CURL_MAX_WRITE_SIZE bytes per call.
constexpr long kReadBufferBytes = 256 * 1024;

// NSURLErrorDomain codes.
constexpr long kUnknown = -1;
constexpr long kBadURL = -1000;
constexpr long kTimedOut = -1001;
constexpr long kUnsupportedURL = -1002;
constexpr long kCannotFindHost = -1003;
constexpr long kCannotConnectToHost = -1004;
constexpr long kConnectionLost = -1005;
constexpr long kTooManyRedirects = -1007;
constexpr long kCannotDecodeContent = -1016;
constexpr long kDataLengthExceedsMaximum = -1103;
constexpr long kSecureConnectionFailed = -1200;
constexpr long kServerCertificateUntrusted = -1202;

// Other 3xx answers, 304 among them, go to the delegate as ordinary responses.
bool isRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Names match in any letter case, and repeated fields all go.
void eraseHeaders(KJNetRequest::HeaderList& headers,
                  std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [names](const auto& header) {
    return std::any_of(names.begin(), names.end(), [&header](std::string_view name) {
      return ASCIIText::equalsIgnoringCase(header.first, name);
    });
  });
}

}  // namespace

KJNetTransfer::KJNetTransfer(std::uint64_t id, KJNetRequest request,
                             std::shared_ptr<KJNetEventSink> sink)
    : id_(id),
      request_(std::move(request)),
      sink_(std::move(sink)),
      easy_(CurlLibrary::api().curl_easy_init()) {
  // Stays the first address's origin through all redirects. If it could not be parsed, redirect
  // treats every target as foreign.
  origin_ = URLParts::parse(request_.url);
  if (request_.timeout > 0) {
    // Rounded up, so a tiny time-out such as 0.0004 seconds becomes 1 millisecond and not 0.
    const std::int64_t milliseconds =
        std::min(nx_saturate<std::int64_t>(std::ceil(request_.timeout * 1000)), kLongestTimeoutMs);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  }
}

KJNetTransfer::~KJNetTransfer() {
  // The handle goes first, since curl keeps a pointer to the header list and does not copy it.
  CurlLibrary::api().curl_easy_cleanup(easy_);
  CurlLibrary::api().curl_slist_free_all(headerList_);
}

bool KJNetTransfer::prepare() {
  long timeoutMs = 0;
  if (deadline_) {
    // The deadline spans the whole exchange: with 10 seconds allowed and 4 spent before a
    // redirect, the next request gets 6,000 ms. Rounding up matters because curl reads 0 as no
    // time-out, so 0.3 ms left must become 1.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      fail(kTimedOut, "The request timed out.");
      return false;
    }
    timeoutMs = static_cast<long>(left.count());
  }
  responseHeaders_.clear();
  location_.clear();
  redirecting_ = false;
  headSent_ = false;
  bodyBytes_ = 0;

  // Drops every option of the previous request, including its credentials, body and header list,
  // so all that is needed must be set again below. Open connections survive the reset.
  CurlLibrary::api().curl_easy_reset(easy_);
  // Lets KJNetThread::collectDone find this object from the bare easy handle.
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_URL, request_.url.c_str());
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A redirect must come back as a finished request, so that complete can pass it to redirect.
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_UNRESTRICTED_AUTH, 0L);
  // Keeps curl from using signals for time-outs, which would be unsound in a program with several
  // threads.
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReadBufferBytes);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, timeoutMs);
  if (request_.connectTimeout > 0) {
    CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                                        static_cast<long>(request_.connectTimeout * 1000));
  }
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, request_.verifyTLS ? 1L : 0L);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, request_.verifyTLS ? 2L : 0L);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &KJNetTransfer::onHeader);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &KJNetTransfer::onBody);
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  // Once redirect has cleared sendCredentials_ nothing here sets it again, so a chain that returns
  // to the first origin goes on without credentials.
  if (sendCredentials_ && !request_.username.empty()) {
    CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_USERNAME, request_.username.c_str());
    CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_PASSWORD, request_.password.c_str());
  }
  setMethodAndBody();
  buildHeaderList();
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  return true;
}

void KJNetTransfer::setMethodAndBody() {
  const std::string& method = request_.method;
  if (method == "GET") {
    CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (method == "HEAD") {
    CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    return;
  }
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_POST, 1L);
  // curl does not copy the body, so request_.body must stay unchanged while the request runs;
  // redirect clears it only after the handle has left the multi handle.
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.data());
  CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                                      static_cast<curl_off_t>(request_.body.size()));
  // Replaces just the method word: a PUT or DELETE is sent the way a POST is, body included.
  if (method != "POST")
    CurlLibrary::api().curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
}

void KJNetTransfer::buildHeaderList() {
  // Freeing the previous request's list is sound only because prepare has already reset the handle
  // that pointed to it.
  CurlLibrary::api().curl_slist_free_all(headerList_);
  headerList_ = nullptr;
  std::string cookies;
  for (const auto& [name, value] : request_.headers) {
    if (ASCIIText::equalsIgnoringCase(name, "Cookie")) {
      cookies += (cookies.empty() ? "" : "; ") + value;
      continue;
    }
    // "Name;" is curl's way of sending a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList_ = CurlLibrary::api().curl_slist_append(headerList_, line.c_str());
  }
  // Looked up for the current address, so each redirect step sends that address's cookies. They
  // share one header with the request's own: "a=1" and a stored "b=2" go out as "Cookie: a=1;
  // b=2".
  const std::string stored =
      NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(request_.url);
  if (!stored.empty()) cookies += (cookies.empty() ? "" : "; ") + stored;
  if (!cookies.empty())
    headerList_ = CurlLibrary::api().curl_slist_append(headerList_, ("Cookie: " + cookies).c_str());
  // Without this curl waits for a "100 Continue" before sending larger bodies.
  headerList_ = CurlLibrary::api().curl_slist_append(headerList_, "Expect:");
}

std::size_t KJNetTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
  static_cast<KJNetTransfer*>(self)->headerLine(std::string_view(data, size * count));
  return size * count;
}

std::size_t KJNetTransfer::onBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<KJNetTransfer*>(self);
  const std::size_t length = size * count;
  // Gives the response a chance to reach the sink ahead of its first bytes.
  if (!transfer->headSent_ && !transfer->redirecting_) transfer->headerBlockEnded();
  // A redirect's own body is dropped, yet reported as taken, so that the request ends normally and
  // complete can follow the redirect.
  if (transfer->redirecting_) return length;
  // Counted before the sink answers and taken back if it refuses: after 1,000 bytes, a refused 500
  // leaves 1,000, so the second handover makes 1,500 and not 2,000. Past the limit the count
  // stays, because complete checks it again.
  transfer->bodyBytes_ += length;
  // Anything but `length` makes curl stop with a write error; complete() says why.
  if (transfer->tooLong()) return 0;
  if (transfer->sink_->data(data, length)) return length;
  // Paused: curl hands the same bytes over again when the transfer resumes.
  transfer->bodyBytes_ -= length;
  return CURL_WRITEFUNC_PAUSE;
}

// Called for every header line of every response (interim ones included), then trailers.
void KJNetTransfer::headerLine(std::string_view line) {
  // Trailers arrive after the response was handed on and are ignored.
  if (headSent_ || redirecting_) return;
  // A status line opens a new block, so fields of an interim or proxy answer do not mix with the
  // final ones.
  if (line.starts_with("HTTP/")) {
    responseHeaders_.clear();
    location_.clear();
    return;
  }
  if (ASCIIText::trimmed(line, " \t\r\n").empty()) {
    headerBlockEnded();
    return;
  }
  // Only the first colon splits the line: "X-Time: 12:30" gives "X-Time" and "12:30". Lines
  // without one are skipped.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  std::string name(ASCIIText::trimmed(line.substr(0, colon), " \t\r\n"));
  std::string value(ASCIIText::trimmed(line.substr(colon + 1), " \t\r\n"));
  if (ASCIIText::equalsIgnoringCase(name, "Location")) location_ = value;
  responseHeaders_.emplace_back(std::move(name), std::move(value));
}

void KJNetTransfer::headerBlockEnded() {
  long status = 0;
  CurlLibrary::api().curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  // Interim responses, and a proxy's answer to CONNECT (no response code yet), come first.
  if (status < 200) {
    responseHeaders_.clear();
    return;
  }
  std::vector<std::string> setCookies;
  for (const auto& [name, value] : responseHeaders_) {
    if (ASCIIText::equalsIgnoringCase(name, "Set-Cookie")) setCookies.push_back(value);
  }
  // Stored before the redirect check, so cookies set by a redirecting answer can already go with
  // the next request.
  if (!setCookies.empty()) {
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromHeaders(setCookies, request_.url);
  }
  // A redirect status without a Location has nowhere to go and is delivered as a normal response.
  if (isRedirectStatus(status) && !location_.empty()) {
    redirecting_ = true;
    return;
  }
  // Stays -1 when the server gives no length; the sink then reserves no room in advance.
  curl_off_t length = -1;
  CurlLibrary::api().curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  headSent_ = true;
  sink_->response(
      NSHTTPURLResponse::responseWithURL(request_.url, status, responseHeaders_, length));
}

bool KJNetTransfer::complete(CURLcode result) {
  // Checked before the result, because onBody's refusal shows up as a plain write error that
  // failWith would report as unknown.
  if (tooLong()) {
    fail(kDataLengthExceedsMaximum, "resource exceeds maximum size");
    return false;
  }
  if (result != CURLE_OK) {
    failWith(result);
    return false;
  }
  if (redirecting_) return redirect();
  if (!headSent_) headerBlockEnded();
  sink_->finished();
  return false;
}

bool KJNetTransfer::redirect() {
  if (++redirects_ > kMaxRedirects) {
    fail(kTooManyRedirects, "too many HTTP redirects");
    return false;
  }
  const auto next = URLParts::resolve(request_.url, location_);
  // The scheme is judged before the full parse, so a well-formed address of another scheme is
  // reported as unsupported and not as malformed. An address that does not resolve leaves the
  // scheme empty and falls through to kBadURL.
  const std::string scheme = next ? URLParts::schemeOf(*next) : "";
  if (!scheme.empty() && scheme != "http" && scheme != "https") {
    fail(kUnsupportedURL, "a redirect to an address other than http or https was refused");
    return false;
  }
  const auto parts = next ? URLParts::parse(*next) : std::nullopt;
  if (!parts) {
    fail(kBadURL, "the redirect address is not a valid URL");
    return false;
  }
  long status = 0;
  CurlLibrary::api().curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  // A POST answered with 301 or 302 turns into a GET, while a PUT keeps its method and body; 303
  // turns both into GET. With 307 and 308 nothing changes.
  const bool toGet = (status == 303 && request_.method != "HEAD") ||
                     ((status == 301 || status == 302) && request_.method == "POST");
  if (toGet) {
    request_.method = "GET";
    request_.body.clear();
    // These fields described the body that was just dropped.
    eraseHeaders(request_.headers, {"Content-Type", "Content-Length"});
  }
  // Compared with the first origin, not the previous step's. The request's own Cookie field goes
  // too, but buildHeaderList still adds stored cookies that match the new address.
  if (!origin_ || !origin_->sameOrigin(*parts)) {
    sendCredentials_ = false;
    eraseHeaders(request_.headers, {"Authorization", "Cookie", "Proxy-Authorization"});
  }
  // Replaced last, since resolving the Location needed the old address.
  request_.url = *next;
  return true;
}

void KJNetTransfer::fail(long code, std::string message) {
  sink_->failed(code, std::move(message));
}

// Translates curl's result into the NSURLErrorDomain code the delegate sees.
void KJNetTransfer::failWith(CURLcode result) {
  switch (result) {
    // Covers the connect time-out as well as the whole exchange's, with the same code and text as
    // prepare's own check.
    case CURLE_OPERATION_TIMEDOUT:
      return fail(kTimedOut, "The request timed out.");
    case CURLE_COULDNT_RESOLVE_HOST:
      return fail(kCannotFindHost, "A server with the specified hostname could not be found.");
    case CURLE_COULDNT_CONNECT:
      return fail(kCannotConnectToHost, "Could not connect to the server.");
    case CURLE_UNSUPPORTED_PROTOCOL:
      return fail(kUnsupportedURL, "unsupported URL");
    case CURLE_URL_MALFORMAT:
      return fail(kBadURL, "bad URL");
    // The exchange broke off on an open connection, for instance with fewer bytes than the server
    // had announced.
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return fail(kConnectionLost, "The network connection was lost.");
    case CURLE_BAD_CONTENT_ENCODING:
      return fail(kCannotDecodeContent, "cannot decode raw data");
    case CURLE_PEER_FAILED_VERIFICATION:
      return fail(kServerCertificateUntrusted, "The certificate for this server is invalid.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return fail(kSecureConnectionFailed, "A TLS error caused the secure connection to fail.");
    // Results without a counterpart above keep curl's own description, so the cause is not lost
    // behind kUnknown.
    default:
      return fail(kUnknown,
                  std::string("network failure: ") + CurlLibrary::api().curl_easy_strerror(result));
  }
}
