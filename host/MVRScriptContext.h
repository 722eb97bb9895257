#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

struct duk_hthread;

// One page's script world: a duktape heap holding the page globals `document.title`,
// `location.href` and `console.log`, and nothing that reaches a file, the network or a native
// object. Every evaluation runs under a step budget, and the heap under a memory cap; either
// ends a runaway script even inside try/catch (duktape keeps throwing until the script has
// unwound). Used on one thread only.
class MVRScriptContext {
 public:
  using Json = nlohmann::ordered_json;

  struct Limits {
    // Steps one evaluation may run: bytecode instructions (checked every kStepsPerCheck),
    // property reads and regular expression steps (charged every 65536).
    std::uint64_t steps = 100'000'000;
    // Bytes the heap may hold at once.
    std::size_t bytes = std::size_t{32} << 20;
    // From the settings' "webScript" {"steps", "megabytes"}; a missing or non-positive entry
    // keeps its default.
    static Limits fromSettings(const Json& webScript);
  };
  // What an evaluation gave: a value, an error text, or neither (undefined, a function, a
  // cycle: nothing JSON can carry).
  struct Result {
    std::optional<Json> value;
    std::optional<std::string> error;
  };
  struct Page {
    std::string href;
    // Called with the new text whenever the script sets `document.title`, from inside the
    // running script: the callee defers anything that could re-enter the page.
    std::function<void(const std::string& title)> titleChanged;
    // Prefixes the page's console lines.
    std::string name;
    // What `document.title` reads before the script sets it.
    std::string title;
    // `location.href = URL` (the address as the script gave it), and `history.back()`,
    // `history.forward()`, `history.go(n)`: called from inside the running script.
    std::function<void(const std::string& url)> navigate;
    std::function<void(int delta)> go;
    // When set, the context holds the page map framework's channel to native code: a
    // callback id and the payload as JSON text (see MVRPageMapFramework).
    std::function<void(const std::string& callbackId, const std::string& argsJSON)> mapCallback;
  };

  static constexpr std::uint64_t kStepsPerCheck = 256 * 1024;

  MVRScriptContext(Limits limits, Page page);
  ~MVRScriptContext();
  MVRScriptContext(const MVRScriptContext&) = delete;
  MVRScriptContext& operator=(const MVRScriptContext&) = delete;

  // Compiles and runs the text as global code; the value is the completion value of its last
  // statement, as JSON.
  Result evaluate(std::string_view script);
  // Bytes the heap holds now.
  std::size_t bytesInUse() const { return budget_.bytesInUse; }
  const std::string& title() const { return title_; }

  // Duktape's allocator and time-out check reach the budget through its heap's user data.
  struct Budget {
    std::uint64_t stepsAllowed = 0;
    std::uint64_t stepsUsed = 0;
    std::size_t bytesAllowed = 0;
    std::size_t bytesInUse = 0;
    bool stepsExhausted = false;
    bool memoryExhausted = false;
    MVRScriptContext* owner = nullptr;
    duk_hthread* heap = nullptr;
    bool shouldStop() const { return stepsExhausted || memoryExhausted; }
    void charge(std::uint64_t steps) {
      stepsUsed += steps;
      if (stepsUsed > stepsAllowed) stepsExhausted = true;
    }
  };

 private:
  bool installGlobals();
  std::string stoppedText() const;
  Result valueOnTop();
  static int setTitle(duk_hthread* ctx);
  static int getTitle(duk_hthread* ctx);
  static int log(duk_hthread* ctx);
  static int getHref(duk_hthread* ctx);
  static int setHref(duk_hthread* ctx);
  static int historyGo(duk_hthread* ctx);
  static int mapCallback(duk_hthread* ctx);
  static int defineGlobals(duk_hthread* ctx, void* data);
  static int encodeTop(duk_hthread* ctx, void* data);
  static MVRScriptContext& from(duk_hthread* ctx);

  Limits limits_;
  Page page_;
  Budget budget_;
  std::string title_;
  duk_hthread* heap_ = nullptr;
};
