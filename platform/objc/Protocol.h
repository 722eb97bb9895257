#pragma once

#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

struct ObjcMethodDescription {
  SEL name = nullptr;
  const char* types = nullptr;
};

// A named list of method descriptions that classes adopt. Protocols are objects, as on
// the device, and live for the life of the process once registered.
class Protocol final : public NSObject {
  OBJC_CLASS(Protocol, NSObject);

  const std::string& name() const { return name_; }
  std::string description() const override { return name_; }

 private:
  friend Protocol* objc_allocateProtocol(const std::string& name);
  friend void protocol_addMethodDescription(Protocol*, SEL, const char*, bool, bool);
  friend void protocol_addProtocol(Protocol*, Protocol*);
  friend ObjcMethodDescription protocol_getMethodDescription(Protocol*, SEL, bool, bool);
  friend bool protocol_conformsToProtocol(const Protocol*, const Protocol*);
  friend void objc_registerProtocol(Protocol*);
  friend std::vector<ObjcMethodDescription> protocol_copyMethodDescriptionList(Protocol*, bool,
                                                                               bool);

  struct Entry {
    ObjcMethodDescription description;
    bool required;
    bool instance;
  };
  std::string name_;
  std::vector<Entry> methods_;
  std::vector<Protocol*> adopted_;
  bool registered_ = false;
};

Protocol* objc_getProtocol(const std::string& name);
// A new protocol to fill and register; null when the name is taken.
Protocol* objc_allocateProtocol(const std::string& name);
void protocol_addMethodDescription(Protocol* protocol, SEL name, const char* types, bool isRequired,
                                   bool isInstance);
void protocol_addProtocol(Protocol* protocol, Protocol* adopted);
void objc_registerProtocol(Protocol* protocol);
const char* protocol_getName(const Protocol* protocol);
// The description declared by the protocol or one it adopts; empty when not declared.
ObjcMethodDescription protocol_getMethodDescription(Protocol* protocol, SEL name, bool isRequired,
                                                    bool isInstance);
std::vector<ObjcMethodDescription> protocol_copyMethodDescriptionList(Protocol* protocol,
                                                                      bool isRequired,
                                                                      bool isInstance);
bool protocol_conformsToProtocol(const Protocol* protocol, const Protocol* other);

// Declares a protocol in one expression, typically from a static initialiser:
//   ProtocolBuilder("UIAccelerometerDelegate").optional("accelerometer:didAccelerate:",
//   "v@:@@").build();
class ProtocolBuilder {
 public:
  explicit ProtocolBuilder(const std::string& name);
  ProtocolBuilder& required(const std::string& selector, const std::string& types);
  ProtocolBuilder& optional(const std::string& selector, const std::string& types);
  ProtocolBuilder& requiredClassMethod(const std::string& selector, const std::string& types);
  ProtocolBuilder& optionalClassMethod(const std::string& selector, const std::string& types);
  ProtocolBuilder& adopts(const std::string& protocolName);
  // Registers and answers the protocol; an existing protocol of that name is answered as is.
  Protocol* build();

 private:
  Protocol* protocol_;
  Protocol* existing_;
};
