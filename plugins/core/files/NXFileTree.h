#pragma once

#include <string>
#include <vector>

#include "plugins/core/files/NXFileError.h"

// Items on disk: kinds, listings, copies, moves and removals over POSIX calls. Failures carry
// the errno of the call that failed. Links inside a tree are copied and removed as links,
// never followed, so a link that points elsewhere never carries its target into or out of
// the sandbox.
class NXFileTree {
 public:
  using Failure = NXFileError::Failure;
  enum class Kind { missing, file, directory, link, other };

  struct Child {
    std::string name;
    Kind kind;  // the child itself: a link is reported as a link
  };

  // The kind of what the path names, following links.
  static Kind kindOf(const std::string& path);
  static bool exists(const std::string& path) { return kindOf(path) != Kind::missing; }
  static bool isDirectory(const std::string& path) { return kindOf(path) == Kind::directory; }
  static bool hasChildren(const std::string& path);

  // The children in the order the directory lists them.
  static Failure listChildren(const std::string& directory, std::vector<Child>& children);
  // A file or a whole tree to a path that does not exist yet.
  static Failure copyItem(const std::string& from, const std::string& to);
  // Replaces a file or an empty directory at `to`, as rename does.
  static Failure moveItem(const std::string& from, const std::string& to);
  // One file, link or empty directory.
  static Failure removeItem(const std::string& path);
  static Failure removeTree(const std::string& path);
  // Removes everything inside the directory and keeps the directory.
  static Failure emptyDirectory(const std::string& path);
  // Milliseconds since 1970 of the last modification, following links.
  static Failure modificationDate(const std::string& path, double& milliseconds);
};
