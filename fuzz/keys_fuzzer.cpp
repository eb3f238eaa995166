// libFuzzer entry: the input's bytes are typed into the whole program; a broken invariant
// aborts, so that the fuzzer keeps the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "key_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const glimtok::fuzz::KeyRun run = glimtok::fuzz::run_key_bytes(std::span(data, size));
  if (run.fault) {
    std::fprintf(stderr, "glimtok-fuzz: %s\n", run.fault->c_str());
    std::abort();
  }
  return 0;
}
