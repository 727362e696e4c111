#pragma once

// The reader's fuzz entry: one input is the bytes of a data file. The replay
// of the seed corpus calls it the same way as the fuzzer.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
