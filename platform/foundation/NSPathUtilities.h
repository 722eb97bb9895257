// The application's standard folders, named as on the device.
#pragma once

#include <string>
#include <vector>

enum NSSearchPathDirectory : unsigned long {
  NSLibraryDirectory = 5,
  NSDocumentDirectory = 9,
  NSCachesDirectory = 13,
};

enum NSSearchPathDomainMask : unsigned long {
  NSUserDomainMask = 1,
};

// The application's home folder; empty until the host (or a test) names one, so nothing
// outside a sandbox is ever taken for the application's own folders.
std::string NSHomeDirectory();
void NSSetHomeDirectory(const std::string& path);

// Under the home: Library, Documents and Library/Caches. No entries without a home or for
// other domains. The folders are named, not created.
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask,
                                                             bool expandTilde);

// The application's scratch folder, "tmp/" under the home, with its trailing separator; empty
// without a home.
std::string NSTemporaryDirectory();
