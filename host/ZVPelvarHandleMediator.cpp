/*
 * Passes opened URLs and universal links by selector to one registered handler. The handler is a
 * weak reference on the shared mediator, so its owner must keep it alive, while the launch text
 * lives beside the mediator and can be set before one exists.
 */
#include "host/ZVPelvarHandleMediator.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/Protocol.h"

OBJC_IMPLEMENT(ZVPelvarHandleMediator) {
  builder.classMethod<&ZVPelvarHandleMediator::sharedMediator>("sharedMediator")
      .classMethod<&ZVPelvarHandleMediator::setLaunchFromWXReq>("setLaunchFromWXReq:")
      .method<&ZVPelvarHandleMediator::registerWXHandler>("registerWXHandler:")
      .method<&ZVPelvarHandleMediator::handleOpenURL>("handleOpenURL:")
      .method<&ZVPelvarHandleMediator::handleOpenUniversalLink>("handleOpenUniversalLink:");
}

namespace {
Protocol* handleProtocol() {
  static Protocol* const protocol = ProtocolBuilder("ZVPelvarHandleProtocol")
                                        .optional("zvpelvar_handleOpenURL:", "B@:@")
                                        .optional("zvpelvar_handleOpenUniversalLink:", "B@:@")
                                        .build();
  return protocol;
}
// Built at load, so the protocol exists before a handler registers.
[[maybe_unused]] Protocol* const kRegisteredAtLoad = handleProtocol();

Ref<ZVPelvarHandleMediator>& shared() {
  static auto* mediator = new Ref<ZVPelvarHandleMediator>;
  return *mediator;
}

// Never freed, so the text can still be read while the process exits.
std::string& launchText() {
  static auto* text = new std::string;
  return *text;
}
}  // namespace

Ref<ZVPelvarHandleMediator> ZVPelvarHandleMediator::sharedMediator() {
  // Made on demand and not in a static initialiser, so that a reset can be followed by a new
  // mediator.
  if (shared() == nullptr) shared() = objc_new<ZVPelvarHandleMediator>();
  return shared();
}

void ZVPelvarHandleMediator::registerWXHandler(const Ref<NSObject>& handler) {
  // A refused object leaves the earlier handler in place; passing null does not unregister it.
  if (handler == nullptr || !handler->conformsToProtocol(handleProtocol())) return;
  wxHandler_ = handler;
}

bool ZVPelvarHandleMediator::handleOpenURL(const Ref<NSObject>& url) {
  // wxHandler() returns a strong reference that lasts for the whole call, so the handler cannot be
  // released while it runs.
  return objc_msgSend<bool>(wxHandler(), sel_registerName("zvpelvar_handleOpenURL:"), url);
}

bool ZVPelvarHandleMediator::handleOpenUniversalLink(const Ref<NSObject>& userActivity) {
  return objc_msgSend<bool>(wxHandler(), sel_registerName("zvpelvar_handleOpenUniversalLink:"),
                            userActivity);
}

void ZVPelvarHandleMediator::setLaunchFromWXReq(const std::string& extMsg) {
  launchText() = extMsg;
}

std::string ZVPelvarHandleMediator::launchFromWXReq() {
  // Reading does not clear the text; it stays until it is set again or reset.
  return launchText();
}

void ZVPelvarHandleMediator::resetForTesting() {
  // The next sharedMediator call makes a mediator with no handler; references already held still
  // point to the old one.
  shared() = nullptr;
  launchText().clear();
}
