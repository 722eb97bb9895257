#pragma once

#include <array>
#include <string>

#include "host/MVRAppContext.h"

// The four root file systems a page may ask for, and the read and write rules every file
// operation applies. All paths here are canonical system paths (as the host's confined
// conversion answers them) and are compared by whole components, never by text prefix, so
// "doc-other" is not inside "doc".
class NXFileRoots {
 public:
  enum Type : long { kWWW = 1, kPrivateDocuments = 2, kPublicDocuments = 3, kPublicDownloads = 4 };

  // Reads the roots from the application (its package, its documents, and the runtime's
  // shared documents and downloads).
  void fill(const Ref<MVRAppContext>& context);
  void clear();

  const std::string& privateWWW() const { return paths_[0]; }
  const std::string& privateDocuments() const { return paths_[1]; }
  const std::string& publicDocuments() const { return paths_[2]; }
  const std::string& publicDownloads() const { return paths_[3]; }

  // Page path -> type by its prefix ("_www/", ...), else 0.
  static long getFSTypeWithRPath(const std::string& pagePath);
  // System path -> type of the first root that holds it, else 0.
  long getFSTypeWithAPath(const std::string& path) const;
  // Empty outside 1..4 or when the root is not set.
  const std::string& getFSTypeRoot(long type) const;
  static std::string getFSTypeName(long type);

  // Inside any root, a root itself included.
  bool allowRead(const std::string& path) const;
  // Strictly below one of the three document roots, and not inside the package.
  bool allowWrite(const std::string& path) const;
  // One of the three writable roots itself; the page may empty it but never remove it.
  bool isWritableRoot(const std::string& path) const;
  // One of the four roots itself.
  bool isRoot(const std::string& path) const;

 private:
  std::array<std::string, 4> paths_;
};
