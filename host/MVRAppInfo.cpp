/*
 * Lays out an application's folders below one sandbox root, creates them and keeps their resolved
 * paths as text for the rest of the host.
 */
#include "host/MVRAppInfo.h"

#include <filesystem>
#include <system_error>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRAppInfo) {
  builder.method<&MVRAppInfo::appID>("appID")
      .method<&MVRAppInfo::documentPath>("documentPath")
      .method<&MVRAppInfo::dataPath>("dataPath")
      .method<&MVRAppInfo::logPath>("logPath")
      .method<&MVRAppInfo::wwwPath>("wwwPath");
}

namespace {
// Creation errors are not reported: the path is still resolved, since weakly_canonical accepts a
// tail that does not exist.
std::string folder(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return std::filesystem::weakly_canonical(path, ignored).string();
}
}  // namespace

Ref<MVRAppInfo> MVRAppInfo::make(std::string appID, std::string packagePath,
                                 std::string sandboxPath) {
  namespace fs = std::filesystem;
  auto info = objc_new<MVRAppInfo>();
  fs::path sandbox = folder(sandboxPath);
  // Built before appID is moved from on the next line.
  fs::path app = sandbox / "apps" / appID;
  info->appID_ = std::move(appID);
  info->sandboxPath_ = sandbox.string();
  // With no package path, id "demo" gets SANDBOX/apps/demo/www; otherwise the given folder is the
  // package, wherever it lies.
  info->packagePath_ = folder(packagePath.empty() ? app / "www" : fs::path(packagePath));
  info->documentPath_ = folder(app / "doc");
  info->dataPath_ = folder(app / "data");
  info->logPath_ = folder(app / "log");
  info->publicDocumentsPath_ = folder(sandbox / "documents");
  info->downloadsPath_ = folder(sandbox / "downloads");
  info->tmpPath_ = folder(sandbox / "tmp");
  return info;
}
