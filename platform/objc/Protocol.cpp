/*
 * Keeps the process-wide protocol table and answers questions about the methods and adoptions of
 * each protocol. A protocol is allocated as pending, filled with method descriptions and adopted
 * protocols, then registered, after which further additions are ignored. ProtocolBuilder drives
 * that sequence as a chain of calls ending in build(). The table is used under the runtime lock,
 * which is recursive, so these functions can call one another and themselves while holding it.
 */
#include "platform/objc/Protocol.h"

#include <map>
#include <mutex>

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/ObjcTypes.h"

OBJC_IMPLEMENT(Protocol) {}

namespace {
// Registered and pending protocols, both kept for the life of the process.
struct ProtocolTable {
  std::map<std::string, Ref<Protocol>, std::less<>> registered;
  // Owns a protocol while it is being filled, since callers hold only a plain pointer to it.
  std::map<Protocol*, Ref<Protocol>> pending;
};

ProtocolTable& protocols() {
  // Created on first use, so static initialisers can register protocols in any order, and never
  // deleted, so it outlives static destructors.
  static auto* table = new ProtocolTable;
  return *table;
}
}  // namespace

Protocol* objc_getProtocol(const std::string& name) {
  std::lock_guard guard(objc_runtimeLock());
  auto found = protocols().registered.find(name);
  return found == protocols().registered.end() ? nullptr : found->second.get();
}

Protocol* objc_allocateProtocol(const std::string& name) {
  std::lock_guard guard(objc_runtimeLock());
  if (protocols().registered.count(name) != 0) return nullptr;
  auto protocol = objc_new<Protocol>();
  protocol->name_ = name;
  protocols().pending.emplace(protocol.get(), protocol);
  return protocol.get();
}

void protocol_addMethodDescription(Protocol* protocol, SEL name, const char* types, bool isRequired,
                                   bool isInstance) {
  std::lock_guard guard(objc_runtimeLock());
  if (protocol == nullptr || protocol->registered_ || name == nullptr) return;
  // The encoding is interned because the caller's text may be short-lived: the builder passes
  // c_str() of its own arguments. A null encoding is stored as the empty text.
  protocol->methods_.push_back(
      {{name, objc_internTypes(types ? types : "")}, isRequired, isInstance});
}

void protocol_addProtocol(Protocol* protocol, Protocol* adopted) {
  std::lock_guard guard(objc_runtimeLock());
  if (protocol == nullptr || adopted == nullptr || protocol->registered_) return;
  protocol->adopted_.push_back(adopted);
}

void objc_registerProtocol(Protocol* protocol) {
  std::lock_guard guard(objc_runtimeLock());
  if (protocol == nullptr || protocol->registered_) return;
  auto pending = protocols().pending.find(protocol);
  if (pending == protocols().pending.end()) return;
  protocol->registered_ = true;
  // The reference is copied out before the erase, which invalidates the iterator supplying it.
  protocols().registered.emplace(protocol->name_, pending->second);
  protocols().pending.erase(pending);
}

const char* protocol_getName(const Protocol* protocol) {
  return protocol == nullptr ? "" : protocol->name().c_str();
}

ObjcMethodDescription protocol_getMethodDescription(Protocol* protocol, SEL name, bool isRequired,
                                                    bool isInstance) {
  std::lock_guard guard(objc_runtimeLock());
  if (protocol == nullptr) return {};
  // Both flags must match as well as the name: a selector listed as required is not found when
  // asked for as optional.
  for (const auto& entry : protocol->methods_) {
    if (entry.description.name == name && entry.required == isRequired &&
        entry.instance == isInstance) {
      return entry.description;
    }
  }
  // Own descriptions win; adopted protocols are then searched depth first, in the order they were
  // added. A null name in the result means not found.
  for (Protocol* adopted : protocol->adopted_) {
    auto found = protocol_getMethodDescription(adopted, name, isRequired, isInstance);
    if (found.name != nullptr) return found;
  }
  return {};
}

// Lists only what the protocol declares itself, in the order added; unlike the single lookup
// above, it does not descend into adopted protocols.
std::vector<ObjcMethodDescription> protocol_copyMethodDescriptionList(Protocol* protocol,
                                                                      bool isRequired,
                                                                      bool isInstance) {
  std::lock_guard guard(objc_runtimeLock());
  std::vector<ObjcMethodDescription> list;
  if (protocol == nullptr) return list;
  for (const auto& entry : protocol->methods_) {
    if (entry.required == isRequired && entry.instance == isInstance) {
      list.push_back(entry.description);
    }
  }
  return list;
}

bool protocol_conformsToProtocol(const Protocol* protocol, const Protocol* other) {
  if (protocol == nullptr || other == nullptr) return false;
  // A protocol conforms to itself, and adoption is transitive: if A adopts B and B adopts C,
  // asking A about C recurses twice and ends here with true.
  if (protocol == other) return true;
  std::lock_guard guard(objc_runtimeLock());
  for (const Protocol* adopted : protocol->adopted_) {
    if (protocol_conformsToProtocol(adopted, other)) return true;
  }
  return false;
}

// For a name already registered, allocation gives null and existing_ holds the registered
// protocol. The chained calls then add nothing, because the functions they use ignore a null
// protocol, and build() returns the existing one unchanged.
ProtocolBuilder::ProtocolBuilder(const std::string& name)
    : protocol_(objc_allocateProtocol(name)), existing_(objc_getProtocol(name)) {}

ProtocolBuilder& ProtocolBuilder::required(const std::string& selector, const std::string& types) {
  protocol_addMethodDescription(protocol_, sel_registerName(selector), types.c_str(), true, true);
  return *this;
}

ProtocolBuilder& ProtocolBuilder::optional(const std::string& selector, const std::string& types) {
  protocol_addMethodDescription(protocol_, sel_registerName(selector), types.c_str(), false, true);
  return *this;
}

ProtocolBuilder& ProtocolBuilder::requiredClassMethod(const std::string& selector,
                                                      const std::string& types) {
  protocol_addMethodDescription(protocol_, sel_registerName(selector), types.c_str(), true, false);
  return *this;
}

ProtocolBuilder& ProtocolBuilder::optionalClassMethod(const std::string& selector,
                                                      const std::string& types) {
  protocol_addMethodDescription(protocol_, sel_registerName(selector), types.c_str(), false, false);
  return *this;
}

ProtocolBuilder& ProtocolBuilder::adopts(const std::string& protocolName) {
  // The name is resolved at once, so the adopted protocol must already be registered: an unknown
  // name yields null and no adoption is recorded.
  protocol_addProtocol(protocol_, objc_getProtocol(protocolName));
  return *this;
}

Protocol* ProtocolBuilder::build() {
  if (protocol_ == nullptr) return existing_;
  objc_registerProtocol(protocol_);
  return protocol_;
}
