// Shared libraries opened at run time by file name (the SONAME the build found), for the
// large libraries only some work needs: the process starts without mapping them and their
// dependency trees, and the first caller pays once. A library stays open for the process's
// life: objects it made may outlive static destruction at exit.
#pragma once

#include <string>

class SharedLibrary {
 public:
  // False when the library cannot be loaded; `error` then says why.
  bool open(const char* fileName, std::string& error);

  // Fills `function` with the symbol of that name (searched in the library and the libraries
  // it depends on); false, with `error` set, when missing.
  template <typename Function>
  bool bind(Function& function, const char* name, std::string& error) const {
    function = reinterpret_cast<Function>(symbol(name, error));
    return function != nullptr;
  }

  // Writes why a library that an entry point should have loaded is missing, and ends the
  // process.
  [[noreturn]] static void missing(const char* library, const std::string& error);

 private:
  void* symbol(const char* name, std::string& error) const;

  void* handle_ = nullptr;
  const char* fileName_ = "";
};

// The function table `Table` filled once, on first use, from any thread. `Table` declares
// `static constexpr const char* kLibraryName` and `bool bind(std::string& error)`, which opens
// its libraries and fills every function.
template <typename Table>
class LoadedTable {
 public:
  // Null when a library or function is missing; `error`, when given, then says which.
  static const Table* load(std::string* error) {
    const State& state = once();
    if (state.loaded) return &state.table;
    if (error != nullptr) {
      *error = std::string(Table::kLibraryName) + " is not available: " + state.error;
    }
    return nullptr;
  }

  // The loaded table, for code reached only after a successful `load` (or holding objects
  // the library made); a missing library here ends the process.
  static const Table& api() {
    const State& state = once();
    if (!state.loaded) SharedLibrary::missing(Table::kLibraryName, state.error);
    return state.table;
  }

 private:
  struct State {
    Table table;
    bool loaded = false;
    std::string error;
  };

  // Never destroyed, like the libraries behind it.
  static const State& once() {
    static const State* state = [] {
      auto* fresh = new State;
      fresh->loaded = fresh->table.bind(fresh->error);
      return fresh;
    }();
    return *state;
  }
};
