/*
 * Maps the page's request identifiers to connection objects and passes the page's calls on to
 * them. Opening creates and configures a connection, sending fills in callback, body and headers
 * and starts it, and the connection calls connectionEnd once its final state is out, which removes
 * it from the table. An aborted connection stays registered, so the same identifier can be sent
 * again or reopened. The response limit and the certificate checks are read from the application
 * settings when a connection is created.
 */
#include "plugins/core/NXXHR.h"

#include "host/MVRAppContext.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVURLEncoding.h"
#include "platform/foundation/NumberCast.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXXHR) {
  builder.action<&NXXHR::open>("open:")
      .action<&NXXHR::send>("send:")
      .action<&NXXHR::abort>("abort:")
      .action<&NXXHR::overrideMimeType>("overrideMimeType:")
      .method<&NXXHR::getXHR>("getXHR:")
      .method<&NXXHR::connectionEnd>("connectionEnd:")
      .method<&NXXHR::stopXhr>("stopXhr");
}

namespace {

constexpr std::size_t kTableRoom = 10;
constexpr double kDefaultTimeoutMilliseconds = 120000;
constexpr std::uint64_t kDefaultMostResponseBytes = 50ULL << 20;

// Null stands for a missing or mistyped identifier and makes the caller return early. The pointer
// leads into the method's own arguments, so the method must outlive its use.
const nlohmann::ordered_json* identifierOf(const Ref<NXMethod>& method) {
  if (method == nullptr) return nullptr;
  const auto& identifier = method->getArgumentAtIndex(0);
  return identifier.is_string() ? &identifier : nullptr;
}

std::string textAt(const Ref<NXMethod>& method, std::size_t index) {
  return NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(index));
}

}  // namespace

// Transfers are aborted before the table lets go of them, so a connection still referenced
// elsewhere is silenced too.
NXXHR::~NXXHR() {
  stopXhr();
  connections_.clear();
}

void NXXHR::open(Ref<NXMethod> method) {
  const auto* identifier = identifierOf(method);
  if (identifier == nullptr) return;
  const double milliseconds = NXPluginParamHelper::getFloatValue_defalut(
      method->getArgumentAtIndex(5), kDefaultTimeoutMilliseconds);
  auto connection = getXHR(identifier->get<std::string>());
  connection->setUsername(textAt(method, 3));
  connection->setPassword(textAt(method, 4));
  connection->setReqMethod(
      NXPluginParamHelper::getStringValue_defalut(method->getArgumentAtIndex(1), "GET"));
  connection->setReqUrl(ZVURLEncoding::zv_URLEncode(textAt(method, 2)));
  // The page counts in milliseconds, the connection in seconds: the default 120000 becomes 120.
  connection->setTimeout(milliseconds / 1000);
  connection->open();
}

void NXXHR::send(Ref<NXMethod> method) {
  const auto* identifier = identifierOf(method);
  if (identifier == nullptr) return;
  // Looked up, not created: an identifier outside the table, such as one whose exchange has ended,
  // is ignored.
  auto connection = connectionFor(identifier->get<std::string>());
  if (connection == nullptr) return;
  connection->setMCallbackid(textAt(method, 1));
  connection->setReqBody(textAt(method, 2));
  connection->setAllHTTPHeaderFields(method->getArgumentAtIndex(3));
  connection->send();
}

void NXXHR::abort(Ref<NXMethod> method) {
  const auto* identifier = identifierOf(method);
  if (identifier == nullptr) return;
  if (auto connection = connectionFor(identifier->get<std::string>())) connection->abort();
}

void NXXHR::overrideMimeType(Ref<NXMethod> method) {
  const auto* identifier = identifierOf(method);
  if (identifier == nullptr) return;
  // May come before open, since getXHR creates the connection; open then finds the same object
  // with the override kept.
  auto connection = getXHR(identifier->get<std::string>());
  const auto& type = method->getArgumentAtIndex(1);
  if (type.is_string()) connection->setOverrideMimeType(type.get<std::string>());
}

Ref<NXXHRConnection> NXXHR::getXHR(const std::string& identifier) {
  if (auto existing = connectionFor(identifier)) return existing;
  if (connections_.empty()) connections_.reserve(kTableRoom);
  auto connection = objc_new<NXXHRConnection>();
  connection->setUUID(identifier);
  connection->setESslActive(verifiesTLS());
  connection->setMaxBodyBytes(mostResponseBytes());
  // The connection keeps this reference weakly, so plugin and connection do not keep each other
  // alive.
  connection->setBridge(std::static_pointer_cast<NXXHR>(self()));
  connections_.emplace(identifier, connection);
  return connection;
}

// Only an explicit false turns the checks off.
bool NXXHR::verifiesTLS() const {
  const auto context = appContext();
  if (context == nullptr) return true;
  return NXPluginParamHelper::getBoolValueInDict_forKey_defalut(context->settings(), "defSSLActive",
                                                                true);
}

// A number of at least one byte; anything else keeps the default.
std::uint64_t NXXHR::mostResponseBytes() const {
  const auto context = appContext();
  if (context == nullptr) return kDefaultMostResponseBytes;
  const double most = NXPluginParamHelper::getFloatValueInDict_forKey_defalut(
      context->settings(), "xhrMaxResponseBytes", 0);
  // A missing setting falls back to 0, and 0.5 is below one byte, so both give the default of
  // 52428800; 1048576 sets a cap of 1 MiB.
  return most >= 1 ? nx_saturate<std::uint64_t>(most) : kDefaultMostResponseBytes;
}

void NXXHR::connectionEnd(const Ref<NXXHRConnection>& connection) {
  if (connection == nullptr) return;
  auto found = connections_.find(connection->UUID());
  // The identity check spares a different connection registered under the same identifier.
  if (found != connections_.end() && found->second == connection) connections_.erase(found);
}

void NXXHR::stopXhr() {
  // abort does not call connectionEnd, so the table keeps its entries and the loop's iterators
  // stay valid.
  for (const auto& [identifier, connection] : connections_) connection->abort();
}

Ref<NXXHRConnection> NXXHR::connectionFor(const std::string& identifier) const {
  auto found = connections_.find(identifier);
  return found == connections_.end() ? nullptr : found->second;
}
