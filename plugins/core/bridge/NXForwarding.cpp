/*
 * Gives native code something to call that ends in a page's callback. A block carries its callback
 * id and a weak reference to its bridge, while methods share an entry point that finds both
 * through the receiving JSImplements. On a call, the arguments are read from the raw argument
 * array by their type codes, turned into records and sent to the callback through the bridge. A
 * call that finds no bridge does nothing.
 */
#include "plugins/core/bridge/NXForwarding.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/foundation/ASCIIText.h"
#include "platform/objc/Runtime.h"
#include "platform/objc/TypeEncoding.h"
#include "plugins/core/bridge/JSImplements.h"
#include "plugins/core/bridge/NXInvocation.h"
#include "plugins/core/bridge/NXValueRecords.h"

namespace {
using Json = nlohmann::ordered_json;

// "@block(@B)" -> "@B"; a word without "@block(" keeps all but its last character.
std::string blockSignature(const std::string& typeWord) {
  // The lowercase copy serves only to find the marker. The result is cut from the original text,
  // because the signature characters are case-sensitive.
  const std::string lower = ASCIIText::lowercased(typeWord);
  std::size_t open = lower.find("@block(");
  std::string rest = open == std::string::npos ? typeWord : typeWord.substr(open + 7);
  if (!rest.empty()) rest.pop_back();
  return rest;
}

struct BlockParameters {
  std::string types;  // the block's argument encodings
  std::string codes;  // per argument: the signature character that took it
};

// For "@^vL" the types are "@^vQ" and the codes "@^L": one code per block argument, even where its
// encoding takes two characters.
BlockParameters blockParameters(const std::string& signature) {
  BlockParameters parameters;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    char code = signature[i];
    if (code == '@' || code == 'B') {
      parameters.types += code;
    } else if (code == 'L') {
      parameters.types += 'Q';  // an unsigned long is 64 bits wide
    } else if (code == '^') {
      parameters.types += "^v";
      ++i;
    } else {
      continue;
    }
    parameters.codes += code;
  }
  return parameters;
}

void forwardMethodCall(void*, void** args, NSMethodSignature& signature) {
  // args[0] is the receiver and args[1] the selector, so the method's own parameters start at 2.
  auto* receiver = dynamic_cast<JSImplements*>(*static_cast<id*>(args[0]));
  if (receiver == nullptr) return;
  Ref<NXInvocation> bridge = receiver->bridge();
  if (bridge == nullptr) return;
  SEL sel = *static_cast<SEL*>(args[1]);
  Json records = Json::array();
  for (std::size_t i = 2; i < signature.numberOfArguments(); ++i) {
    std::string_view type = TypeEncoding::withoutQualifiers(signature.getArgumentTypeAtIndex(i));
    if (type.empty()) continue;
    if (auto record = NXValueRecords::argumentRecord(*bridge, type.front(), args[i])) {
      records.push_back(std::move(*record));
    }
  }
  bridge->answerForwardedCall(receiver->callbackID(),
                              Json{{"method", NSStringFromSelector(sel)}, {"arguments", records}});
}
}  // namespace

Ref<NSBlock> NXForwarding::blockForTypeWord(const std::string& typeWord,
                                            const std::string& callbackID,
                                            const Ref<NXInvocation>& bridge) {
  BlockParameters parameters = blockParameters(blockSignature(typeWord));
  // A strong capture would keep the bridge alive for as long as native code holds the block.
  WeakRef<NXInvocation> weakBridge = bridge;
  std::string codes = parameters.codes;
  return NSBlock::make(
      "v", parameters.types,
      [weakBridge, codes, callbackID](void*, void** args, NSMethodSignature&) {
        Ref<NXInvocation> bridge = weakBridge.lock();
        if (bridge == nullptr) return;
        Json records = Json::array();
        for (std::size_t i = 0; i < codes.size(); ++i) {
          // args[0] is the block itself, so the first code belongs to args[1].
          if (auto record = NXValueRecords::blockArgumentRecord(*bridge, codes[i], args[i + 1])) {
            records.push_back(std::move(*record));
          }
        }
        std::fprintf(stderr, "value--%s\n", callbackID.c_str());
        bridge->answerForwardedCall(callbackID, records);
      });
}

IMP NXForwarding::forwardingImplementation(const char* types) {
  static std::mutex lock;
  static auto* implementations = new std::map<const char*, IMP>;
  // The map compares addresses, not text, so the encoding is interned first to give equal texts
  // one key.
  const char* interned = objc_internTypes(types == nullptr ? "" : types);
  std::lock_guard guard(lock);
  auto found = implementations->find(interned);
  if (found != implementations->end()) return found->second;
  IMP imp = imp_implementationWithHandler(interned, &forwardMethodCall);
  if (imp != nullptr) implementations->emplace(interned, imp);
  return imp;
}
