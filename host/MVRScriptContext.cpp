#include "host/MVRScriptContext.h"

#include <duktape.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/JSONReader.h"

// Added to duktape's amalgamation by the build: the executor checks at its next instruction.
extern "C" void mvr_script_interrupt_soon(duk_context* ctx);

// Duktape's executor calls this every kStepsPerCheck steps. Once it answers yes it must keep
// answering yes until the script has unwound, which the flags guarantee: only the next
// evaluation clears them. A heap made without a budget (a bare context) is never stopped.
extern "C" int mvr_script_should_stop(void* udata) {
  if (udata == nullptr) return 0;
  auto* budget = static_cast<MVRScriptContext::Budget*>(udata);
  budget->charge(MVRScriptContext::kStepsPerCheck);
  return budget->shouldStop() ? 1 : 0;
}

// Work done in native loops (property reads, regular expression steps), charged by the build's
// additions to duktape; a yes ends the script at the executor's next instruction.
extern "C" int mvr_script_charge(void* udata, unsigned int steps) {
  if (udata == nullptr) return 0;
  auto* budget = static_cast<MVRScriptContext::Budget*>(udata);
  budget->charge(steps);
  if (budget->shouldStop() && budget->heap != nullptr) mvr_script_interrupt_soon(budget->heap);
  return budget->shouldStop() ? 1 : 0;
}

namespace {
using Budget = MVRScriptContext::Budget;

// Each block carries its size in front, aligned as malloc aligns, so that reallocations and
// frees keep the heap's count exact.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr double kLargestMegabytes = 4096;
constexpr double kLargestSteps = 1e15;
constexpr std::size_t kMegabyte = std::size_t{1} << 20;

unsigned char* blockOf(void* pointer) {
  return static_cast<unsigned char*>(pointer) - kHeader;
}

std::size_t sizeOf(void* pointer) {
  std::size_t size = 0;
  std::memcpy(&size, blockOf(pointer), sizeof size);
  return size;
}

// A refused allocation ends the running script at its next step: duktape would otherwise throw
// a catchable error and let the script try again for ever, each try costing collections.
bool admit(Budget& budget, std::size_t more) {
  if (more <= budget.bytesAllowed - budget.bytesInUse) return true;
  budget.memoryExhausted = true;
  if (budget.heap != nullptr) mvr_script_interrupt_soon(budget.heap);
  return false;
}

void* place(Budget& budget, unsigned char* block, std::size_t size) {
  std::memcpy(block, &size, sizeof size);
  budget.bytesInUse += size;
  return block + kHeader;
}

void* allocate(void* udata, duk_size_t size) {
  auto& budget = *static_cast<Budget*>(udata);
  if (!admit(budget, size)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  return block == nullptr ? nullptr : place(budget, block, size);
}

void release(void* udata, void* pointer) {
  if (pointer == nullptr) return;
  static_cast<Budget*>(udata)->bytesInUse -= sizeOf(pointer);
  std::free(blockOf(pointer));
}

void* reallocate(void* udata, void* pointer, duk_size_t size) {
  if (pointer == nullptr) return allocate(udata, size);
  if (size == 0) {
    release(udata, pointer);
    return nullptr;
  }
  auto& budget = *static_cast<Budget*>(udata);
  const std::size_t old = sizeOf(pointer);
  if (size > old && !admit(budget, size - old)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::realloc(blockOf(pointer), size + kHeader));
  if (block == nullptr) return nullptr;
  budget.bytesInUse -= old;
  return place(budget, block, size);
}

[[noreturn]] void fatal(void*, const char* message) {
  std::fprintf(stderr, "script engine: fatal error: %s\n", message != nullptr ? message : "");
  std::abort();
}

void appendReplacement(std::string& out) {
  out += "\xEF\xBF\xBD";
}

std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of a well-formed sequence at `at`, or nothing (overlong, truncated, beyond
// U+10FFFF). Surrogates are let through: duktape writes characters outside the basic plane
// as two of them.
std::optional<char32_t> decodeAt(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 0 || at + length > text.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (length == 1) return byte(0);
  char32_t point = byte(0) & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF) return std::nullopt;
  return point;
}

void appendPoint(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool isHighSurrogate(char32_t point) {
  return point >= 0xD800 && point <= 0xDBFF;
}
bool isLowSurrogate(char32_t point) {
  return point >= 0xDC00 && point <= 0xDFFF;
}

// Duktape's strings are CESU-8 and may hold any bytes; what leaves the engine is UTF-8: pairs
// of surrogates joined, anything else malformed replaced by U+FFFD.
std::string toUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
    const auto point = decodeAt(text, at, length);
    if (!point) {
      appendReplacement(out);
      ++at;
      continue;
    }
    at += length;
    if (isHighSurrogate(*point)) {
      const auto low = decodeAt(text, at, 3);
      if (low && isLowSurrogate(*low)) {
        appendPoint(out, 0x10000 + ((*point - 0xD800) << 10) + (*low - 0xDC00));
        at += 3;
      } else {
        appendReplacement(out);
      }
    } else if (isLowSurrogate(*point)) {
      appendReplacement(out);
    } else {
      appendPoint(out, *point);
    }
  }
  return out;
}

std::string_view topText(duk_context* ctx) {
  duk_size_t length = 0;
  const char* text = duk_get_lstring(ctx, -1, &length);
  return text == nullptr ? std::string_view() : std::string_view(text, length);
}
}  // namespace

MVRScriptContext::Limits MVRScriptContext::Limits::fromSettings(const Json& webScript) {
  Limits limits;
  if (!webScript.is_object()) return limits;
  const auto positive = [&webScript](const char* key) {
    auto found = webScript.find(key);
    return found != webScript.end() && found->is_number() && found->get<double>() > 0
               ? found->get<double>()
               : 0.0;
  };
  if (double steps = positive("steps"); steps > 0) {
    limits.steps = static_cast<std::uint64_t>(std::min(steps, kLargestSteps));
  }
  if (double megabytes = positive("megabytes"); megabytes > 0) {
    limits.bytes =
        static_cast<std::size_t>(std::min(megabytes, kLargestMegabytes) * double(kMegabyte));
  }
  return limits;
}

MVRScriptContext::MVRScriptContext(Limits limits, Page page)
    : limits_(limits), page_(std::move(page)), title_(page_.title) {
  budget_.owner = this;
  budget_.bytesAllowed = limits_.bytes;
  budget_.stepsAllowed = limits_.steps;
  heap_ = duk_create_heap(allocate, reallocate, release, &budget_, fatal);
  budget_.heap = heap_;
  if (heap_ != nullptr && !installGlobals()) {
    budget_.heap = nullptr;
    duk_destroy_heap(heap_);
    heap_ = nullptr;
  }
}

MVRScriptContext::~MVRScriptContext() {
  budget_.heap = nullptr;
  if (heap_ != nullptr) duk_destroy_heap(heap_);
}

MVRScriptContext& MVRScriptContext::from(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<Budget*>(functions.udata)->owner;
}

bool MVRScriptContext::installGlobals() {
  const bool installed = duk_safe_call(heap_, defineGlobals, this, 0, 1) == DUK_EXEC_SUCCESS;
  duk_pop(heap_);
  return installed;
}

// Page globals only. Duktape's own `Duktape` object goes: its finalizers would run page code
// when the heap is destroyed, outside any evaluation's budget.
int MVRScriptContext::defineGlobals(duk_context* ctx, void*) {
  duk_push_global_object(ctx);
  duk_del_prop_string(ctx, -1, "Duktape");

  duk_push_object(ctx);
  duk_push_string(ctx, "title");
  duk_push_c_function(ctx, getTitle, 0);
  duk_push_c_function(ctx, setTitle, 1);
  duk_def_prop(ctx, -4,
               DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
  duk_put_prop_string(ctx, -2, "document");

  duk_push_object(ctx);
  duk_push_string(ctx, "href");
  duk_push_c_function(ctx, getHref, 0);
  duk_push_c_function(ctx, setHref, 1);
  duk_def_prop(ctx, -4,
               DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
  duk_put_prop_string(ctx, -2, "location");

  duk_push_object(ctx);
  const std::pair<const char*, int> moves[] = {{"back", -1}, {"forward", 1}, {"go", 0}};
  for (const auto& [name, delta] : moves) {
    duk_push_c_function(ctx, historyGo, 1);
    duk_push_int(ctx, delta);
    duk_put_prop_string(ctx, -2, "delta");
    duk_put_prop_string(ctx, -2, name);
  }
  duk_put_prop_string(ctx, -2, "history");

  duk_push_object(ctx);
  duk_push_c_function(ctx, log, DUK_VARARGS);
  duk_put_prop_string(ctx, -2, "log");
  duk_put_prop_string(ctx, -2, "console");

  // Taken (and deleted) by the page map framework's first lines.
  if (from(ctx).page_.mapCallback) {
    duk_push_c_function(ctx, mapCallback, 2);
    duk_put_prop_string(ctx, -2, "__mapCallback__");
  }
  return 0;
}

int MVRScriptContext::mapCallback(duk_context* ctx) {
  duk_to_string(ctx, 0);
  duk_size_t idLength = 0, argsLength = 0;
  const char* id = duk_get_lstring(ctx, 0, &idLength);
  const char* args = duk_is_string(ctx, 1) ? duk_get_lstring(ctx, 1, &argsLength) : nullptr;
  MVRScriptContext& self = from(ctx);
  const std::string callbackId = toUTF8({id, idLength});
  const std::string argsJSON = args != nullptr ? toUTF8({args, argsLength}) : "null";
  self.page_.mapCallback(callbackId, argsJSON);
  return 0;
}

// Duktape functions run between longjmp points: every call that may throw comes before any
// object of ours with a destructor is made.
int MVRScriptContext::getTitle(duk_context* ctx) {
  const std::string& title = from(ctx).title_;
  duk_push_lstring(ctx, title.data(), title.size());
  return 1;
}

int MVRScriptContext::setTitle(duk_context* ctx) {
  duk_to_string(ctx, 0);
  MVRScriptContext& self = from(ctx);
  self.title_ = toUTF8(topText(ctx));
  if (self.page_.titleChanged) self.page_.titleChanged(self.title_);
  return 0;
}

int MVRScriptContext::getHref(duk_context* ctx) {
  const std::string& href = from(ctx).page_.href;
  duk_push_lstring(ctx, href.data(), href.size());
  return 1;
}

int MVRScriptContext::setHref(duk_context* ctx) {
  duk_to_string(ctx, 0);
  MVRScriptContext& self = from(ctx);
  if (self.page_.navigate) self.page_.navigate(toUTF8(topText(ctx)));
  return 0;
}

// back() and forward() carry their step; go(n) takes the page's.
int MVRScriptContext::historyGo(duk_context* ctx) {
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, "delta");
  int delta = duk_get_int(ctx, -1);
  if (delta == 0) delta = duk_get_int_default(ctx, 0, 0);
  MVRScriptContext& self = from(ctx);
  if (self.page_.go && delta != 0) self.page_.go(delta);
  return 0;
}

int MVRScriptContext::log(duk_context* ctx) {
  const duk_idx_t count = duk_get_top(ctx);
  for (duk_idx_t i = 0; i < count; ++i) duk_safe_to_string(ctx, i);
  duk_push_string(ctx, " ");
  duk_insert(ctx, 0);
  duk_join(ctx, count);
  const MVRScriptContext& self = from(ctx);
  const std::string line = "console.log [" + self.page_.name + "] " + toUTF8(topText(ctx)) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return 0;
}

int MVRScriptContext::encodeTop(duk_context* ctx, void*) {
  duk_json_encode(ctx, -1);
  return 1;
}

std::string MVRScriptContext::stoppedText() const {
  if (budget_.memoryExhausted) {
    return "RangeError: the page script reached its memory cap of " +
           std::to_string(limits_.bytes / kMegabyte) + " MB";
  }
  return "RangeError: the page script ran past its budget of " + std::to_string(limits_.steps) +
         " steps";
}

MVRScriptContext::Result MVRScriptContext::evaluate(std::string_view script) {
  if (heap_ == nullptr) return {std::nullopt, "Error: the page's script context could not be made"};
  budget_.stepsUsed = 0;
  budget_.stepsExhausted = false;
  budget_.memoryExhausted = false;
  Result result;
  if (duk_peval_lstring(heap_, script.data(), script.size()) != DUK_EXEC_SUCCESS) {
    duk_safe_to_string(heap_, -1);
    result.error = budget_.shouldStop() ? stoppedText() : toUTF8(topText(heap_));
  } else {
    result = valueOnTop();
  }
  duk_pop(heap_);
  return result;
}

// Replaces the value on top with its JSON text; a value JSON cannot carry gives nothing.
MVRScriptContext::Result MVRScriptContext::valueOnTop() {
  if (duk_is_undefined(heap_, -1)) return {};
  const bool encoded = duk_safe_call(heap_, encodeTop, nullptr, 1, 1) == DUK_EXEC_SUCCESS;
  if (budget_.shouldStop()) return {std::nullopt, stoppedText()};
  if (!encoded || !duk_is_string(heap_, -1)) return {};
  Json value = JSONReader::parse(toUTF8(topText(heap_)));
  if (value.is_discarded()) return {};
  return {std::move(value), std::nullopt};
}
