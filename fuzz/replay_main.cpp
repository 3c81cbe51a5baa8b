// replay_main.cpp - runs saved inputs through a fuzz target without
// libFuzzer: each argument is a file, or a directory whose files are all
// run (in name order).  The normal test build runs every target's corpus
// this way, the inputs that once failed included, and a single input can
// be run under a debugger or valgrind.  A broken property aborts.
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"

// A target that prepares itself once defines this, as libFuzzer expects.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path &file, std::vector<uint8_t> *bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return false;
  bytes->assign(std::istreambuf_iterator<char>(in),
                std::istreambuf_iterator<char>());
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (LLVMFuzzerInitialize != nullptr)
    LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> files;
  for (int i = 1; i < argc; i++) {
    // Absolute: a target may change the working directory.
    std::error_code error;
    fs::path given = fs::absolute(argv[i], error);
    if (fs::is_directory(given, error)) {
      std::vector<fs::path> inside;
      for (auto &entry : fs::directory_iterator(given, error))
        if (entry.is_regular_file(error))
          inside.push_back(entry.path());
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.push_back(given);
    }
  }
  if (files.empty()) {
    fprintf(stderr, "usage: %s file-or-directory...\n(no input found)\n",
            argc > 0 ? argv[0] : "replay");
    return 2;
  }
  for (const auto &file : files) {
    std::vector<uint8_t> bytes;
    if (!readFile(file, &bytes)) {
      fprintf(stderr, "cannot read %s\n", file.string().c_str());
      return 2;
    }
    // A copy of exactly the input's size, so that a read past its end is
    // caught under AddressSanitizer as it is under libFuzzer.
    std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    fprintf(stderr, "replaying %s\n", file.string().c_str());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
  }
  printf("%zu inputs replayed\n", files.size());
  return 0;
}
