/*
 * Turns failed system calls into the module's error codes, and those codes into text. A failure
 * passes first through foundationCode, which reduces errno to a Foundation code, and then through
 * the mapping of the operation that failed, so one errno can end as different codes.
 */
#include "plugins/core/files/NXFileError.h"

#include <array>
#include <cerrno>

#include "host/ZVLocalizable.h"

std::string NXFileError::textForCode(long code) {
  static const std::array<const char*, 13> texts{
      "File not found",         "Not authorized",      "Cancel",
      "Not allowed to read",    "Coding error",        "No modification allowed",
      "Invalid state",          "Grammatical errors",  "Invalid edit",
      "Execution error",        "Type does not match", "Path exists",
      "Directory is not empty",
  };
  // Codes start at 1 and the table at 0: code 1 reads index 0, code 13 index 12. The check must
  // come before the subtraction.
  if (code < 1 || code > static_cast<long>(texts.size())) return "Unknown Error";
  return texts[static_cast<std::size_t>(code - 1)];
}

// The English text is itself the lookup key, so rewording the table changes the key too.
std::string NXFileError::getErrorMeassge(long code) {
  return ZVLocalizable::devLocalizedStringForKey(textForCode(code));
}

// The writing flag decides between read and write codes: EACCES is 513 when writing, 257 when
// reading. An errnum of 0 would fall to the unknown codes, so test the failure first.
long NXFileError::foundationCode(const Failure& failure) {
  const bool writing = failure.writing;
  switch (failure.errnum) {
    case ENOENT:
    case ENOTDIR:
      return kNoSuchFile;
    case EACCES:
    case EPERM:
      return writing ? kWriteNoPermission : kReadNoPermission;
    case ENOSPC:
    case EDQUOT:
      return kWriteOutOfSpace;
    case EROFS:
      return kWriteVolumeReadOnly;
    case EEXIST:
    case ENOTEMPTY:
      return kWriteFileExists;
    case EFBIG:
    case EOVERFLOW:
      return writing ? kWriteUnknown : kReadTooLarge;
    case ENAMETOOLONG:
    case EILSEQ:
      return writing ? kWriteInvalidFileName : kReadInvalidFileName;
    default:
      return writing ? kWriteUnknown : kReadUnknown;
  }
}

// A full disk, for example, goes from ENOSPC to 640 to kExecution.
long NXFileError::codeForCopyMove(const Failure& failure) {
  switch (foundationCode(failure)) {
    case kReadUnknown:
    case kReadTooLarge:
      return kNotReadable;
    case kWriteOutOfSpace:
      return kExecution;
    case kWriteNoPermission:
      return kNoModification;
    default:
      return kInvalidModification;
  }
}

// EPERM becomes kNoModification only if the failure is marked as writing; marked as reading it
// ends as kCancel.
long NXFileError::codeForRemove(const Failure& failure) {
  switch (foundationCode(failure)) {
    case kNoSuchFile:
      return kNotFound;
    case kWriteNoPermission:
      return kNoModification;
    default:
      return kCancel;
  }
}

long NXFileError::codeForAttributes(const Failure& failure) {
  return foundationCode(failure) == kNoSuchFile ? kNotFound : kCancel;
}
