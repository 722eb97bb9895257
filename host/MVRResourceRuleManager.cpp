/*
 * Maps each window id to the last rules given for it.
 */
#include "host/MVRResourceRuleManager.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRResourceRuleManager) {}

void MVRResourceRuleManager::addRule_withWebviewKey(const Json& rules,
                                                    const std::string& webviewKey) {
  rules_[webviewKey] = rules;
}

const MVRResourceRuleManager::Json& MVRResourceRuleManager::rulesForWebviewKey(
    const std::string& webviewKey) const {
  // One shared null value, so the returned reference stays valid and a failed lookup adds no
  // entry.
  static const Json none;
  auto found = rules_.find(webviewKey);
  return found == rules_.end() ? none : found->second;
}
