#include "platform/foundation/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

bool SharedLibrary::open(const char* fileName, std::string& error) {
  fileName_ = fileName;
  // Local binding: the symbols are reached through the tables only, never by the names
  // another library happens to look up.
  handle_ = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (handle_ != nullptr) return true;
  const char* reason = dlerror();
  error = std::string("cannot load ") + fileName + ": " + (reason != nullptr ? reason : "");
  return false;
}

void* SharedLibrary::symbol(const char* name, std::string& error) const {
  void* address = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
  if (address == nullptr) error = std::string(fileName_) + " has no function " + name;
  return address;
}

void SharedLibrary::missing(const char* library, const std::string& error) {
  std::fprintf(stderr, "%s is not available: %s\n", library, error.c_str());
  std::abort();
}
