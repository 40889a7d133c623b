// DES throughput: the standard core (single and two-key triple, in place over a
// firmware-sized buffer) and the own-bit-order cipher of VxEncrypt.
#include <benchmark/benchmark.h>

#include <vector>

#include "VxDes/StandardDes.h"
#include "VxEncrypt/VxEncrypt.h"

namespace {

constexpr int kBytes = 64 * 1024;
const uint8_t kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                          0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};

// Runs `cipher` over the buffer in place and reports bytes per second.
template <typename Cipher>
void Throughput(benchmark::State& state, Cipher cipher) {
  std::vector<uint8_t> buf(kBytes, 0x5A);
  for (auto _ : state) {
    cipher(buf.data());
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void BM_DesEncryptEcb(benchmark::State& state) {
  Throughput(state, [](uint8_t* p) { DesEncryptEcb(p, kBytes, kKey); });
}
BENCHMARK(BM_DesEncryptEcb);

void BM_TripleDesEncrypt(benchmark::State& state) {
  Throughput(state, [](uint8_t* p) { TripleDesEncrypt(p, kBytes, kKey); });
}
BENCHMARK(BM_TripleDesEncrypt);

void BM_OwnBitOrderDes(benchmark::State& state) {
  CVxEncrypt e;
  Throughput(state, [&e](uint8_t* p) {
    char* c = reinterpret_cast<char*>(p);
    e.DesEncrypt(c, c, kBytes, "password");
  });
}
BENCHMARK(BM_OwnBitOrderDes);

}  // namespace

BENCHMARK_MAIN();
