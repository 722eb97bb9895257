/*
 * Loads C functions at run time into tables of function pointers and checks both outcomes. A table
 * supplies a display name and a bind method that opens a library and looks up its functions;
 * LoadedTable runs that and hands out the table. load reports failure with null and a message,
 * whereas api ends the process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/foundation/SharedLibrary.h"

namespace {

// Tables over the C maths library, which every process has, and over a library and a
// function that do not exist.
struct MathTable {
  double (*cos)(double) = nullptr;
  static constexpr const char* kLibraryName = "libm";
  // The SharedLibrary is gone when this returns, so the stored pointer depends on the library
  // staying loaded after that.
  bool bind(std::string& error) {
    SharedLibrary library;
    // The && stops at the first failure, so the error text describes the step that failed.
    return library.open("libm.so.6", error) && library.bind(cos, "cos", error);
  }
};

struct MissingLibraryTable {
  static constexpr const char* kLibraryName = "missing";
  bool bind(std::string& error) {
    SharedLibrary library;
    return library.open("liborvo-not-installed.so.0", error);
  }
};

struct MissingFunctionTable {
  void (*absent)() = nullptr;
  static constexpr const char* kLibraryName = "libm";
  bool bind(std::string& error) {
    SharedLibrary library;
    return library.open("libm.so.6", error) && library.bind(absent, "orvo_no_such_function", error);
  }
};

TEST(SharedLibraryTest, ALoadedTableCallsTheLibrarysFunctions) {
  std::string error;
  const MathTable* math = LoadedTable<MathTable>::load(&error);
  ASSERT_NE(math, nullptr) << error;
  EXPECT_EQ(math->cos(0.0), 1.0);
  EXPECT_EQ(&LoadedTable<MathTable>::api(), math) << "loaded once";
}

TEST(SharedLibraryTest, AMissingLibraryOrFunctionIsAnErrorNotACrash) {
  std::string error;
  EXPECT_EQ(LoadedTable<MissingLibraryTable>::load(&error), nullptr);
  // rfind with position 0 tests for a prefix; the system's own reason follows it and can vary.
  EXPECT_EQ(error.rfind("missing is not available: cannot load liborvo-not-installed.so.0", 0), 0u)
      << error;
  // Callers may pass null when they do not want the message.
  EXPECT_EQ(LoadedTable<MissingLibraryTable>::load(nullptr), nullptr) << "asked again, same answer";

  EXPECT_EQ(LoadedTable<MissingFunctionTable>::load(&error), nullptr);
  EXPECT_EQ(error, "libm is not available: libm.so.6 has no function orvo_no_such_function");
}

TEST(SharedLibraryDeathTest, TheTableOfAMissingLibraryEndsTheProcessWithItsReason) {
  // The statement runs in a child process, whose error output is matched against the text.
  EXPECT_DEATH(LoadedTable<MissingLibraryTable>::api(), "missing is not available: cannot load");
}

}  // namespace
