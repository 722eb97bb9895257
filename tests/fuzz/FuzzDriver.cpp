// Our own fuzzing engine for compilers without libFuzzer (the GCC sanitizer build): runs a
// target's seed corpus, then random mutations of it for a set time, with a printed seed so
// that a run can be repeated. An input that crashes, fails a sanitizer check or times out is
// written to "<artifact prefix>crash-<hash>" (or "timeout-<hash>") before the process dies.
//
//   fuzz_NAME [-max_total_time=S] [-runs=N] [-seed=N] [-max_len=N] [-timeout=S]
//             [-artifact_prefix=P] [DIR | FILE]...
// With neither a time nor a run count it runs each given input once (reproduce, regress).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"

extern "C" {
// Optional hooks, present only when the target defines them or the sanitizers are linked.
__attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// A weak function that nothing defines links as a null address, so each hook is compared with
// nullptr before it is called.
__attribute__((weak)) std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                                          std::size_t maxSize, unsigned int seed);
__attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));
// libFuzzer's byte-level mutation, offered to custom mutators.
std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);
}

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {
// With 10 seeds the pool therefore stops growing at 266 entries.
constexpr std::size_t kPoolLimit = 256;  // mutants kept beside the seeds for deeper walks

// The defaults for seconds and runs both mean "no limit given", and main() takes the two together
// as a request to replay only. The seeded flag tells an explicit -seed=0 from no seed at all.
struct Options {
  double seconds = 0;
  long runs = -1;
  unsigned seed = 0;
  bool seeded = false;
  std::size_t maxLength = 64 * 1024;
  unsigned timeout = 60;
  std::string artifactPrefix;
  std::vector<std::string> inputs;
};

// What the crash handlers need, kept where a signal handler can reach it without allocating.
const Bytes* g_current = nullptr;
// installHandlers() fills this before any handler is registered. A longer prefix is cut to 1023
// characters, which the path buffer in writeArtifact() relies on.
char g_prefix[1024] = "";
// The first save wins: one fault can reach the handlers twice, for example through the sanitizer's
// death callback and then SIGABRT, and the second call returns at once.
volatile std::sig_atomic_t g_saved = 0;
std::mt19937 g_random;

// Saves the running input with plain system calls and stack buffers only, since it may run inside
// a signal handler after the heap is damaged. Outside runOne() there is no current input and
// nothing is written. The name comes from the content, so the same input lands in the same file
// again.
void writeArtifact(const char* kind) {
  if (g_current == nullptr || g_saved != 0) return;
  g_saved = 1;
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a: no allocation in a signal handler
  for (std::uint8_t byte : *g_current) hash = (hash ^ byte) * 1099511628211ull;
  // Large enough for the longest name: 1023 prefix characters, 8 for "timeout-", 16 hex digits and
  // the terminator make 1048. A longer kind or prefix needs this size checked again.
  char path[1200];
  std::size_t length = std::strlen(g_prefix);
  std::memcpy(path, g_prefix, length);
  std::size_t kindLength = std::strlen(kind);
  std::memcpy(path + length, kind, kindLength);
  length += kindLength;
  // Sixteen digits, highest four bits first, with leading zeros kept so that names have a fixed
  // length.
  for (int shift = 60; shift >= 0; shift -= 4)
    path[length++] = "0123456789abcdef"[(hash >> shift) & 15];
  path[length] = '\0';
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    std::size_t done = 0;
    // write() may take only part of the data, so the loop goes on from where it stopped and gives
    // up on an error.
    while (done < g_current->size()) {
      ssize_t wrote = ::write(fd, g_current->data() + done, g_current->size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
  }
  const char note[] = "fuzz: input saved as ";
  [[maybe_unused]] auto a = ::write(2, note, sizeof note - 1);
  [[maybe_unused]] auto b = ::write(2, path, length);
  [[maybe_unused]] auto c = ::write(2, "\n", 1);
}

void onDeath() {
  writeArtifact("crash-");
}

// A time-out leaves through _exit(), which runs no atexit handlers or destructors while the target
// is stopped halfway. Other signals get their default action back and are raised again, so the
// process still ends by the signal that struck it and the caller sees that status.
void onSignal(int signal) {
  writeArtifact(signal == SIGALRM ? "timeout-" : "crash-");
  if (signal == SIGALRM) {
    const char note[] = "fuzz: an input ran longer than the time-out\n";
    [[maybe_unused]] auto a = ::write(2, note, sizeof note - 1);
    ::_exit(70);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Fills rest only on a match: "-runs=50" with "-runs=" gives "50". A text shorter than the prefix
// compares unequal, so it needs no length check.
bool startsWith(const std::string& text, const char* prefix, std::string& rest) {
  std::size_t length = std::strlen(prefix);
  if (text.compare(0, length, prefix) != 0) return false;
  rest = text.substr(length);
  return true;
}

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    std::string value;
    if (startsWith(argument, "-max_total_time=", value)) {
      options.seconds = std::atof(value.c_str());
    } else if (startsWith(argument, "-runs=", value)) {
      options.runs = std::atol(value.c_str());
    } else if (startsWith(argument, "-seed=", value)) {
      options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
      options.seeded = true;
    } else if (startsWith(argument, "-max_len=", value)) {
      // At least 1, so that "-max_len=0" or a value that is not a number still leaves the mutators
      // a buffer to work in.
      options.maxLength = std::max<std::size_t>(1, std::strtoul(value.c_str(), nullptr, 10));
    } else if (startsWith(argument, "-timeout=", value)) {
      // Zero turns the limit off, because alarm(0) sets no alarm.
      options.timeout = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (startsWith(argument, "-artifact_prefix=", value)) {
      options.artifactPrefix = value;
    } else if (argument.starts_with("-")) {
      std::fprintf(stderr, "fuzz: ignoring option %s\n", argument.c_str());
    } else {
      options.inputs.push_back(argument);
    }
  }
  return options;
}

// A file that cannot be opened reads as an empty input.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Folders are walked recursively and everything else is taken as a file. Sorting the paths makes
// the corpus order independent of the directory listing; a repeated seed needs this, as the pool
// is picked from by index.
std::vector<Bytes> readCorpus(const std::vector<std::string>& inputs) {
  std::vector<fs::path> files;
  for (const auto& input : inputs) {
    std::error_code error;
    if (!fs::is_directory(input, error)) {
      files.emplace_back(input);
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(input, error)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<Bytes> corpus;
  for (const auto& file : files) corpus.push_back(readFile(file));
  return corpus;
}

// The input must stay alive and unmoved during the call, because the handlers read it through
// g_current. The pointer is set before the alarm starts and cleared after it is cancelled, so a
// time-out always finds an input to save.
void runOne(const Bytes& input, unsigned timeout) {
  g_current = &input;
  ::alarm(timeout);
  LLVMFuzzerTestOneInput(input.data(), input.size());
  ::alarm(0);
  g_current = nullptr;
}

// A number from 0 to bound - 1. Zero is handled apart because bound - 1 would wrap round to the
// largest size.
std::size_t below(std::size_t bound) {
  return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(g_random);
}

// Boundary values of the widths binary formats use, as the bytes of a little-endian word.
const std::uint32_t kInteresting[] = {0,          1,          0x7f,       0x80,      0xff,
                                      0x100,      0x7fff,     0x8000,     0xffff,    0x10000,
                                      0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};

// Applies one random change in place and returns the new size. The caller must ensure size <=
// maxSize, or the subtraction in the insert case wraps, and the buffer must hold maxSize bytes.
// Cases that need existing bytes leave a too short input as it is.
std::size_t mutateOnce(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
  switch (below(7)) {
    case 0:  // flip one bit
      if (size > 0) data[below(size)] ^= static_cast<std::uint8_t>(1u << below(8));
      return size;
    case 1:  // one random byte
      if (size > 0) data[below(size)] = static_cast<std::uint8_t>(below(256));
      return size;
    case 2: {  // insert random bytes
      // Limited by the room left: with size 10 and maxSize 12, a draw of 5 inserts 2 bytes. A full
      // buffer gives 0 and the input stays unchanged.
      std::size_t count = std::min<std::size_t>(1 + below(8), maxSize - size);
      std::size_t at = below(size + 1);
      std::memmove(data + at + count, data + at, size - at);
      for (std::size_t i = 0; i < count; ++i) data[at + i] = static_cast<std::uint8_t>(below(256));
      return size + count;
    }
    case 3: {  // erase a range
      if (size == 0) return size;
      std::size_t at = below(size);
      // At most 16 bytes and never past the end: with size 10 and at 8, one or two bytes go.
      std::size_t count = 1 + below(std::min<std::size_t>(size - at, 16));
      std::memmove(data + at, data + at + count, size - at - count);
      return size - count;
    }
    case 4: {  // copy a range over another place
      if (size < 2) return size;
      std::size_t from = below(size);
      std::size_t to = below(size);
      // Both ranges must fit: with size 10, from 2 and to 7, the count is 1 to 3. They may
      // overlap, hence memmove.
      std::size_t count = 1 + below(std::min(size - from, size - to));
      std::memmove(data + to, data + from, count);
      return size;
    }
    case 5: {  // a boundary integer
      if (size == 0) return size;
      std::uint32_t value = kInteresting[below(std::size(kInteresting))];
      // One, two or four bytes, cut off at the end of the input. The value 0x8000 at width 2 is
      // written as 00 80.
      std::size_t width = std::size_t{1} << below(3);
      std::size_t at = below(size);
      for (std::size_t i = 0; i < width && at + i < size; ++i) {
        data[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
      }
      return size;
    }
    default:  // cut the tail
      return size == 0 ? 0 : below(size + 1);
  }
}
}  // namespace

// Stacks one to four changes, so that a single step can combine, say, an insert and a bit flip. It
// draws from the driver's generator, so its results follow -seed even when a custom mutator calls
// it with a seed of its own.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize) {
  std::size_t rounds = 1 + below(4);
  for (std::size_t i = 0; i < rounds && maxSize > 0; ++i) {
    size = mutateOnce(data, std::min(size, maxSize), maxSize);
  }
  return size;
}

namespace {
// The child is first stretched to the maximum length to give the mutators room to grow it, then
// cut to the size they return. A parent longer than the maximum is truncated here.
Bytes mutate(const Bytes& parent, const Options& options) {
  Bytes child = parent;
  child.resize(options.maxLength);
  std::size_t size = std::min(parent.size(), options.maxLength);
  // One child in four skips the custom mutator, so that raw byte damage is tried on structured
  // inputs as well.
  bool custom = LLVMFuzzerCustomMutator != nullptr && below(4) != 0;
  size = custom ? LLVMFuzzerCustomMutator(child.data(), size, options.maxLength,
                                          static_cast<unsigned>(g_random()))
                : LLVMFuzzerMutate(child.data(), size, options.maxLength);
  child.resize(std::min(size, options.maxLength));
  return child;
}

void installHandlers(const Options& options) {
  std::snprintf(g_prefix, sizeof g_prefix, "%s", options.artifactPrefix.c_str());
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(onDeath);
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGALRM})
    std::signal(signal, onSignal);
}
}  // namespace

// abort() raises SIGABRT, which onSignal() turns into a saved "crash-" file when an input is
// running. A failure during initialization only prints and dies.
[[noreturn]] void fuzzFail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// The given inputs run first in both modes, after the target's initialization and with the
// handlers in place, so a crashing seed is saved like a mutant.
int main(int argc, char** argv) {
  Options options = readOptions(argc, argv);
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  installHandlers(options);
  std::vector<Bytes> corpus = readCorpus(options.inputs);
  for (const auto& input : corpus) runOne(input, options.timeout);
  const std::string name = fs::path(argv[0]).filename().string();
  if (options.seconds <= 0 && options.runs < 0) {
    std::fprintf(stderr, "fuzz: %s: %zu inputs ran\n", name.c_str(), corpus.size());
    return 0;
  }
  // Chosen here when none was given, and printed at the end so that the run can be repeated.
  if (!options.seeded) options.seed = std::random_device()();
  g_random.seed(options.seed);
  // Mutation needs a parent, so without seeds it starts from one empty input; the pool below is
  // then never empty.
  if (corpus.empty()) corpus.emplace_back();
  // The first corpus.size() entries stay the seeds for the whole run; mutants live only behind
  // them.
  std::vector<Bytes> pool = corpus;
  auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  long runs = 0;
  // Whichever limit is reached first ends the loop. With -runs=0 just the seeds run.
  while ((options.runs < 0 || runs < options.runs) &&
         (options.seconds <= 0 || elapsed() < options.seconds)) {
    Bytes child = mutate(pool[below(pool.size())], options);
    runOne(child, options.timeout);
    ++runs;
    // Each mutant joins the pool whatever it did, so later children can be many changes away from
    // a seed. Once full, a random mutant slot is overwritten: with 10 seeds, one of 10 to 265. The
    // child is moved only after runOne() has finished with it.
    if (pool.size() < corpus.size() + kPoolLimit) {
      pool.push_back(std::move(child));
    } else {
      pool[corpus.size() + below(kPoolLimit)] = std::move(child);
    }
  }
  std::fprintf(stderr, "fuzz: %s: %ld runs in %.0f s (-seed=%u)\n", name.c_str(), runs, elapsed(),
               options.seed);
  return 0;
}
