// System failures reach the page as the codes the device's file manager would lead to.
#include <gtest/gtest.h>

#include <cerrno>

#include "plugins/core/files/NXFileError.h"

namespace {

// The same errno can give different codes for reading and writing: EIO leads to 256 and copyMove 4
// when reading, but to 512 and 9 when writing. ENOENT gives 4 and 9 either way, and EACCES while
// writing is 6 for both copying and removing but 3 for attributes.
TEST(FileErrors, SystemFailuresMapThroughFoundationCodes) {
  struct Case {
    int errnum;
    bool writing;
    long foundation;
    long copyMove;
    long remove;
    long attributes;
  } cases[] = {
      {ENOENT, true, 4, 9, 1, 1},         {ENOENT, false, 4, 9, 1, 1},
      {EACCES, true, 513, 6, 6, 3},       {EPERM, false, 257, 9, 3, 3},
      {ENOSPC, true, 640, 10, 3, 3},      {EDQUOT, true, 640, 10, 3, 3},
      {EIO, false, 256, 4, 3, 3},         {EIO, true, 512, 9, 3, 3},
      {EOVERFLOW, false, 263, 4, 3, 3},   {EEXIST, true, 516, 9, 3, 3},
      {ENOTEMPTY, true, 516, 9, 3, 3},    {EROFS, true, 642, 9, 3, 3},
      {ENAMETOOLONG, true, 514, 9, 3, 3}, {EXDEV, true, 512, 9, 3, 3},
  };
  for (const auto& c : cases) {
    NXFileError::Failure failure{c.errnum, c.writing};
    EXPECT_EQ(NXFileError::foundationCode(failure), c.foundation) << c.errnum;
    EXPECT_EQ(NXFileError::codeForCopyMove(failure), c.copyMove) << c.errnum;
    EXPECT_EQ(NXFileError::codeForRemove(failure), c.remove) << c.errnum;
    EXPECT_EQ(NXFileError::codeForAttributes(failure), c.attributes) << c.errnum;
  }
}

// The known codes run from 1 to 13, so their neighbours 0 and 14 have to get the fallback text.
TEST(FileErrors, CodesOutsideTheTableReadAsUnknown) {
  EXPECT_EQ(NXFileError::textForCode(1), "File not found");
  EXPECT_EQ(NXFileError::textForCode(13), "Directory is not empty");
  EXPECT_EQ(NXFileError::textForCode(0), "Unknown Error");
  EXPECT_EQ(NXFileError::textForCode(14), "Unknown Error");
}

}  // namespace
