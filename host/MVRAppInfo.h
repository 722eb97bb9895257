#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// Where one application lives. Inside the sandbox folder:
//   apps/<id>/www  the package (read-only)        apps/<id>/doc   private documents
//   apps/<id>/data data (storage, defaults)         apps/<id>/log   logs
//   documents      shared documents                 downloads       shared downloads
//   tmp            runtime scratch files
// The package is the application folder itself when the application is run from one.
class MVRAppInfo final : public NSObject {
  OBJC_CLASS(MVRAppInfo, NSObject);

  // Creates the folders that do not exist yet.
  static Ref<MVRAppInfo> make(std::string appID, std::string packagePath, std::string sandboxPath);

  const std::string& appID() const { return appID_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& version() const { return version_; }
  void setVersion(std::string version) { version_ = std::move(version); }
  const std::string& sandboxPath() const { return sandboxPath_; }
  const std::string& wwwPath() const { return packagePath_; }
  const std::string& documentPath() const { return documentPath_; }
  const std::string& dataPath() const { return dataPath_; }
  const std::string& logPath() const { return logPath_; }
  const std::string& publicDocumentsPath() const { return publicDocumentsPath_; }
  const std::string& downloadsPath() const { return downloadsPath_; }
  const std::string& tmpPath() const { return tmpPath_; }

 private:
  std::string appID_;
  std::string name_;
  std::string version_;
  std::string sandboxPath_;
  std::string packagePath_;
  std::string documentPath_;
  std::string dataPath_;
  std::string logPath_;
  std::string publicDocumentsPath_;
  std::string downloadsPath_;
  std::string tmpPath_;
};
