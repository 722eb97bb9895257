#pragma once

#include <cerrno>
#include <string>

// The file module's error codes (numbered as the W3C file system errors) with their texts,
// and the way a failed system call becomes one: errno -> the Foundation file error code the
// device's file manager would report -> the module code each operation maps it to.
class NXFileError {
 public:
  enum Code : long {
    kNotFound = 1,
    kNotAuthorized = 2,
    kCancel = 3,
    kNotReadable = 4,
    kEncoding = 5,
    kNoModification = 6,
    kInvalidState = 7,
    kSyntax = 8,
    kInvalidModification = 9,
    kExecution = 10,
    kTypeMismatch = 11,
    kPathExists = 12,
    kNotEmpty = 13,
  };

  // Foundation's file error codes.
  enum Foundation : long {
    kNoSuchFile = 4,
    kReadUnknown = 256,
    kReadNoPermission = 257,
    kReadInvalidFileName = 258,
    kReadTooLarge = 263,
    kWriteUnknown = 512,
    kWriteNoPermission = 513,
    kWriteInvalidFileName = 514,
    kWriteFileExists = 516,
    kWriteOutOfSpace = 640,
    kWriteVolumeReadOnly = 642,
  };

  // A failed system call: its errno and whether it was writing. errnum 0 is success.
  struct Failure {
    int errnum = 0;
    bool writing = false;
    explicit operator bool() const { return errnum != 0; }
    // The call that just failed, from the errno it left.
    static Failure fromRead() { return Failure{errno, false}; }
    static Failure fromWrite() { return Failure{errno, true}; }
  };

  // The English text of a code (the localisation key); "Unknown Error" outside the table.
  static std::string textForCode(long code);
  // The text of a code as the page reads it.
  static std::string getErrorMeassge(long code);

  static long foundationCode(const Failure& failure);
  // Copy and move: reading failures and "too large" refuse reading, a full disk is an
  // execution error, a refused write forbids modification, anything else is an invalid edit.
  static long codeForCopyMove(const Failure& failure);
  // Removal: missing -> not found, refused -> no modification, otherwise cancel.
  static long codeForRemove(const Failure& failure);
  // Attribute reads: missing -> not found, otherwise cancel.
  static long codeForAttributes(const Failure& failure);
};
