// The long randomized run of the index engine against its std::multimap
// model (the same harness as the model test, for many more steps).
//
//   btree_stress [operations] [first seed] [seeds]
//
// Each seed runs its share of the operations over a block size from 64 to
// 512 bytes, checking the structure every 16 steps.  Exits 1 at the first
// disagreement.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model_harness.h"

int main(int argc, char** argv) {
  const long operations = argc > 1 ? std::atol(argv[1]) : 1000000;
  const unsigned firstSeed = argc > 2 ? unsigned(std::atol(argv[2])) : 1;
  const int seeds = argc > 3 ? std::atoi(argv[3]) : 8;
  const int blockSizes[] = {64, 96, 128, 256, 512};
  const std::string path = "btree_stress_" + std::to_string(firstSeed) + ".ndx";
  long done = 0;
  for (int i = 0; i < seeds; ++i) {
    vnk::test::ModelRun run;
    run.seed = firstSeed + unsigned(i);
    run.blockSize = blockSizes[i % 5];
    run.operations = operations / seeds;
    run.checkEvery = 16;
    run.reopenEvery = 5000;
    run.distinctKeys = 50 + 400 * (i % 3);
    run.path = path;
    const std::string error = vnk::test::RunModel(run);
    if (!error.empty()) {
      std::fprintf(stderr, "btree_stress: %s\n", error.c_str());
      std::remove(path.c_str());
      return 1;
    }
    done += run.operations;
    std::printf("seed %u, block size %d: %ld operations agree\n", run.seed, run.blockSize,
                run.operations);
  }
  std::remove(path.c_str());
  std::printf("btree_stress: %ld operations, no disagreement\n", done);
  return 0;
}
