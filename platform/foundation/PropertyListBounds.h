// Checks a property list's bytes before libplist sees them. libplist builds and frees its tree
// recursively (a few thousand levels overflow the stack), and its binary reader copies an
// object once for every reference to it (a small file can expand without bound), so outside
// files are measured first, without recursion.
#pragma once

#include <cstddef>
#include <string_view>

class PropertyListBounds {
 public:
  // Whether no array or dictionary lies more than `maxDepth` deep and, for a binary list, the
  // tree libplist would build has at most `maxNodes` objects. Malformed bytes may pass; the
  // parser refuses them. XML is measured by its tags (comments, CDATA and declarations
  // skipped); a close tag with nothing open fails.
  static bool within(std::string_view bytes, std::size_t maxDepth, std::size_t maxNodes);

 private:
  static bool xmlWithin(std::string_view text, std::size_t maxDepth);
  static bool binaryWithin(std::string_view bytes, std::size_t maxDepth, std::size_t maxNodes);
};
