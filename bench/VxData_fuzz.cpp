// Fuzz target for the two readers of value groups. Built as a libFuzzer target with
// clang (-DWATTLORE_FUZZ=ON); with other compilers it replays the files it is given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "VxData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CVxkDataGroup group;
  CArchive in(data, size);
  group.Serialize(in);
  if (!in.IsFailed()) {
    CArchive out;
    group.Serialize(out);
  }
  CVxkDataGroup flat;
  flat.SetSerializeData(data, static_cast<int>(size));
  std::vector<BYTE> bytes(size * 2 + 64);
  flat.GetSerializeData(bytes.data(), static_cast<int>(bytes.size()));
  return 0;
}

#ifndef WATTLORE_LIBFUZZER
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  return 0;
}
#endif
