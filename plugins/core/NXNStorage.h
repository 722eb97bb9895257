#pragma once

#include <string>

#include "host/NXPlugin.h"

class MVRStorage;

// The page's key-value store, one per application (the domain is the application
// identifier), kept by the host's storage engine in the application's data folder.
// Three roads reach it: the dispatcher `SyncexecMethod:` ([name, argument array] ->
// "JSNStorage_<name>:"), the synchronous methods by name, and the asynchronous ones, which
// take the callback id first and answer it exactly once on the calling thread. Every write
// is committed before the answer; a refused write answers false or the -1 "failed" error.
// The first call starts the plugin when the host has not (`onAppStarted:`).
class NXNStorage : public NXPlugin {
  OBJC_CLASS(NXNStorage, NXPlugin);

  // The application setting that holds the key of the oldest storage file.
  static constexpr const char* kLegacyKeySetting = "legacyStorageKey";

  std::string SyncexecMethod(Ref<NXMethod> method);

  std::string getLength(Ref<NXMethod> method);
  std::string getItem(Ref<NXMethod> method);
  std::string setItem(Ref<NXMethod> method);
  std::string removeItem(Ref<NXMethod> method);
  std::string clear(Ref<NXMethod> method);
  std::string key(Ref<NXMethod> method);
  std::string getAllKeys(Ref<NXMethod> method);

  void getAllKeysAsync(Ref<NXMethod> method);
  void getItemAsync(Ref<NXMethod> method);
  void setItemAsync(Ref<NXMethod> method);
  void removeItemAsync(Ref<NXMethod> method);
  void clearAsync(Ref<NXMethod> method);

  // The dispatcher's targets; each takes the bare argument array.
  std::string JSNStorage_getLength(Ref<NXMethod> arguments);
  std::string JSNStorage_getItem(Ref<NXMethod> arguments);
  std::string JSNStorage_getItemAsync(Ref<NXMethod> arguments);
  std::string JSNStorage_setItem(Ref<NXMethod> arguments);
  std::string JSNStorage_setItemAsync(Ref<NXMethod> arguments);
  std::string JSNStorage_removeItem(Ref<NXMethod> arguments);
  std::string JSNStorage_removeItemASync(Ref<NXMethod> arguments);
  std::string JSNStorage_clear(Ref<NXMethod> arguments);
  std::string JSNStorage_key(Ref<NXMethod> arguments);

  void onAppStarted(const Json& options) override;
  void onAppClose() override;
  void onAppEnterBackground() override {}

  const std::string& domain() const { return domain_; }

 private:
  Ref<MVRStorage> storage();
  std::string appID() const;
  std::string legacyKey() const;
  void migrate(MVRStorage& storage);
  std::string write(const Json& key, const Json& value);
  std::string remove(const Json& key);
  // The dispatcher's targets' work on their argument array.
  using DirectTarget = std::string (NXNStorage::*)(const Json& arguments);
  static DirectTarget directTarget(Method target);
  std::string lengthOf(const Json& arguments);
  std::string itemOf(const Json& arguments);
  std::string itemAsyncOf(const Json& arguments);
  std::string setItemOf(const Json& arguments);
  std::string setItemAsyncOf(const Json& arguments);
  std::string removeItemOf(const Json& arguments);
  std::string removeItemAsyncOf(const Json& arguments);
  std::string clearOf(const Json& arguments);
  std::string keyOf(const Json& arguments);
  void answer(const Ref<NXMethod>& method, bool ok, const Json& payload = Json::object());

  std::string domain_;
  bool started_ = false;
};
