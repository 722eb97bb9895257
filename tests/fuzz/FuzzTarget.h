// The entry points of a fuzz target, in libFuzzer's form so that the same target runs under
// libFuzzer or under our own driver (FuzzDriver.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Runs one input; answers 0. A fault shows as a sanitizer report or a failed check.
int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional: called once before the first input.
int LLVMFuzzerInitialize(int* argc, char*** argv);
// Optional: changes `data` (of `size` bytes, room for `maxSize`) in place; answers the new size.
std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                    unsigned int seed);
}

// A fault the sanitizers cannot see (a file outside the sandbox touched, a wrong answer):
// reports it and aborts, so that the driver keeps the input.
[[noreturn]] void fuzzFail(const char* what);
