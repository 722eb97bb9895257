/*
 * Inspects, lists, copies, moves and removes items on disk, and reports the errno of a failed call
 * together with whether it was a read or a write. Copies recurse: copyItemAt picks a routine by
 * kind, and copyDirectoryAt calls copyChildren, which comes back to copyItemAt for the entries.
 * The helpers work on directory descriptors plus names, so a directory renamed during the copy
 * does not redirect the rest of it. No state is kept between calls, and a copy that fails halfway
 * leaves what it has already made.
 */
#include "plugins/core/files/NXFileTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {
using Failure = NXFileTree::Failure;
using Kind = NXFileTree::Kind;

// Closes its descriptor at the end of the scope, which covers the early failure returns. release
// closes it sooner and sets -1, so the destructor does not close the same number twice.
struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Close errors matter for written files: a failed close may be a lost write.
  int release() {
    int result = ::close(fd);
    fd = -1;
    return result;
  }
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirStream = std::unique_ptr<DIR, DirCloser>;

Kind kindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return Kind::directory;
  if (S_ISREG(mode)) return Kind::file;
  if (S_ISLNK(mode)) return Kind::link;
  return Kind::other;
}

Kind kindOfEntry(int dirFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return Kind::directory;
    case DT_REG:
      return Kind::file;
    case DT_LNK:
      return Kind::link;
    // Some file systems do not fill in d_type, so the entry is looked up without following links.
    // An entry that has vanished meanwhile comes back as missing.
    case DT_UNKNOWN: {
      struct stat info {};
      if (::fstatat(dirFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Kind::missing;
      return kindOfMode(info.st_mode);
    }
    default:
      return Kind::other;
  }
}

bool isDotOrDotDot(const char* name) {
  // Tests the whole name, so ".hidden" and "..a" are ordinary entries.
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Opens a directory stream on a duplicate of `dirFd`, so the caller keeps its descriptor.
DirStream streamOf(int dirFd) {
  // closedir also closes the descriptor its stream was made from, hence the duplicate. The two
  // share one read position, so dirFd should be freshly opened, as it is in both callers; one
  // already listed would continue from where it stopped.
  int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  DIR* dir = ::fdopendir(copy);
  // fdopendir takes over the descriptor only when it succeeds.
  if (dir == nullptr) ::close(copy);
  return DirStream(dir);
}

Failure copyBytes(int in, int out, off_t size) {
  // copy_file_range keeps the data in the kernel; other file systems fall back to a buffer.
  while (size > 0) {
    // Null offsets make the call use and advance both descriptors' own positions, so the fallback
    // below can carry on from the byte where this loop stopped.
    ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size), 0);
    if (copied == 0) return {};
    if (copied > 0) {
      size -= copied;
      continue;
    }
    if (errno == EINTR) continue;
    // These errors say the call cannot serve this pair of files, so the buffer takes over; others
    // are real failures, such as a full disk.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
      return Failure::fromWrite();
    break;
  }
  // Also reached after a complete kernel copy, where the first read normally finds the end. It
  // picks up bytes added since the size was taken, and the contents of files that report a size of
  // 0.
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure::fromRead();
    }
    // A write may take fewer bytes than asked, so the rest of the buffer is offered again.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno != EINTR) return Failure::fromWrite();
      if (put > 0) done += put;
    }
  }
}

Failure copyFileAt(int fromDir, const char* fromName, int toDir, const char* toName) {
  // O_NOFOLLOW makes the open fail if the entry was swapped for a link after its kind was read.
  Fd in(::openat(fromDir, fromName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.fd < 0) return Failure::fromRead();
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) return Failure::fromRead();
  // O_EXCL refuses a target that already exists instead of overwriting it. The process umask may
  // still remove some of the permission bits passed here.
  Fd out(::openat(toDir, toName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777));
  if (out.fd < 0) return Failure::fromWrite();
  if (Failure failure = copyBytes(in.fd, out.fd, info.st_size)) return failure;
  return out.release() == 0 ? Failure{} : Failure::fromWrite();
}

Failure copyLinkAt(int fromDir, const char* fromName, int toDir, const char* toName) {
  char target[PATH_MAX];
  // readlinkat does not terminate the text, so one byte is held back for the NUL.
  ssize_t length = ::readlinkat(fromDir, fromName, target, sizeof target - 1);
  if (length < 0) return Failure::fromRead();
  target[length] = '\0';
  // The link's text is copied unchanged, so a relative link resolves from its new place.
  return ::symlinkat(target, toDir, toName) == 0 ? Failure{} : Failure::fromWrite();
}

Failure copyItemAt(int fromDir, const char* fromName, Kind kind, int toDir, const char* toName);

Failure copyChildren(int fromDir, int toDir) {
  DirStream stream = streamOf(fromDir);
  if (stream == nullptr) return Failure::fromRead();
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // cleared again after each child because copying one may leave a stale value behind.
  errno = 0;
  while (const dirent* entry = ::readdir(stream.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    Kind kind = kindOfEntry(fromDir, *entry);
    if (Failure failure = copyItemAt(fromDir, entry->d_name, kind, toDir, entry->d_name))
      return failure;
    errno = 0;
  }
  return errno == 0 ? Failure{} : Failure::fromRead();
}

Failure copyDirectoryAt(int fromDir, const char* fromName, int toDir, const char* toName) {
  Fd from(::openat(fromDir, fromName, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (from.fd < 0) return Failure::fromRead();
  struct stat info {};
  if (::fstat(from.fd, &info) != 0) return Failure::fromRead();
  // Owner access while filling; the source's own mode once the children are in.
  if (::mkdirat(toDir, toName, 0700) != 0) return Failure::fromWrite();
  // The new directory is opened without following links, so the children go into a real directory
  // even if the name was replaced in between.
  Fd to(::openat(toDir, toName, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (to.fd < 0) return Failure::fromWrite();
  if (Failure failure = copyChildren(from.fd, to.fd)) return failure;
  // Setting the mode last lets a read-only source such as 0555 be filled first. Unlike the mode
  // given to mkdirat, this one is not reduced by the umask.
  return ::fchmod(to.fd, info.st_mode & 0777) == 0 ? Failure{} : Failure::fromWrite();
}

Failure copyItemAt(int fromDir, const char* fromName, Kind kind, int toDir, const char* toName) {
  switch (kind) {
    case Kind::directory:
      return copyDirectoryAt(fromDir, fromName, toDir, toName);
    case Kind::file:
      return copyFileAt(fromDir, fromName, toDir, toName);
    case Kind::link:
      return copyLinkAt(fromDir, fromName, toDir, toName);
    case Kind::missing:
      return Failure{ENOENT, false};
    case Kind::other:
      break;
  }
  // Devices, pipes and sockets have no contents to copy.
  return Failure{ENOTSUP, false};
}

Failure fromErrorCode(const std::error_code& error, bool writing) {
  return error ? Failure{error.value(), writing} : Failure{};
}
}  // namespace

NXFileTree::Kind NXFileTree::kindOf(const std::string& path) {
  struct stat info {};
  // stat follows links, so a dangling link counts as missing, and so does a path that cannot be
  // examined for another reason.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return Kind::missing;
  return kindOfMode(info.st_mode);
}

bool NXFileTree::hasChildren(const std::string& path) {
  DirStream stream(::opendir(path.c_str()));
  // A path that cannot be opened as a directory answers the same as an empty one.
  if (stream == nullptr) return false;
  while (const dirent* entry = ::readdir(stream.get())) {
    if (!isDotOrDotDot(entry->d_name)) return true;
  }
  return false;
}

NXFileTree::Failure NXFileTree::listChildren(const std::string& directory,
                                             std::vector<Child>& children) {
  Fd dirFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.fd < 0) return Failure::fromRead();
  DirStream stream = streamOf(dirFd.fd);
  if (stream == nullptr) return Failure::fromRead();
  errno = 0;
  while (const dirent* entry = ::readdir(stream.get())) {
    if (!isDotOrDotDot(entry->d_name))
      children.push_back({entry->d_name, kindOfEntry(dirFd.fd, *entry)});
    errno = 0;
  }
  return errno == 0 ? Failure{} : Failure::fromRead();
}

NXFileTree::Failure NXFileTree::copyItem(const std::string& from, const std::string& to) {
  struct stat info {};
  // lstat looks at the item itself, so a link given as the source is copied as a link.
  if (::lstat(from.c_str(), &info) != 0) return Failure::fromRead();
  // AT_FDCWD lets the top-level paths go through the same helpers as the entries inside a tree.
  return copyItemAt(AT_FDCWD, from.c_str(), kindOfMode(info.st_mode), AT_FDCWD, to.c_str());
}

NXFileTree::Failure NXFileTree::moveItem(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  if (errno != EXDEV) return Failure::fromWrite();
  // Another file system: copy, then let go of the source only once the copy is whole.
  if (Failure failure = copyItem(from, to)) return failure;
  // If this removal fails, the finished copy stays at the target and the source may be partly
  // gone.
  return removeTree(from);
}

NXFileTree::Failure NXFileTree::removeItem(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Failure::fromWrite();
  // A link to a directory is not a directory to lstat, so it goes to unlink and its target stays.
  // rmdir refuses a directory that still has entries.
  int result = S_ISDIR(info.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  return result == 0 ? Failure{} : Failure::fromWrite();
}

NXFileTree::Failure NXFileTree::removeTree(const std::string& path) {
  struct stat info {};
  // remove_all treats a path that does not exist as success, so this check is what reports ENOENT.
  if (::lstat(path.c_str(), &info) != 0) return Failure::fromWrite();
  std::error_code error;
  fs::remove_all(path, error);
  return fromErrorCode(error, true);
}

NXFileTree::Failure NXFileTree::emptyDirectory(const std::string& path) {
  // The names first: a directory that changes while it is read may skip entries.
  std::vector<Child> children;
  // The listing fails as a read, but here it is part of a removal, so the errno is kept and the
  // failure is marked as a write.
  if (Failure failure = listChildren(path, children)) return Failure{failure.errnum, true};
  std::error_code error;
  for (const Child& child : children) {
    fs::remove_all(fs::path(path) / child.name, error);
    // Stops at the first failure, because the next call would overwrite the error; children
    // removed before it stay removed.
    if (error) break;
  }
  return fromErrorCode(error, true);
}

NXFileTree::Failure NXFileTree::modificationDate(const std::string& path, double& milliseconds) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Failure::fromRead();
  // The fraction of a millisecond is kept: 5 s and 250,500,000 ns give 5000 + 250.5 = 5250.5.
  milliseconds = static_cast<double>(info.st_mtim.tv_sec) * 1000.0 +
                 static_cast<double>(info.st_mtim.tv_nsec) / 1e6;
  return {};
}
