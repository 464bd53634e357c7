// A seeded randomized run of the index engine against a std::multimap
// model: insertions (equal keys allowed and refused), deletions,
// replacements, finds and steps both ways over several handles on one file,
// with the structure checker after the steps and the index closed and
// reopened in between.  Used by the model test and the stress program.
#ifndef VNK_TESTS_BTREE_MODEL_HARNESS_H_
#define VNK_TESTS_BTREE_MODEL_HARNESS_H_

#include <cstdint>
#include <string>

namespace vnk::test {

struct ModelRun {
  uint32_t seed = 1;
  int blockSize = 512;
  long operations = 1000;
  int handles = 3;
  int checkEvery = 1;      // run the structure checker after every Nth step
  int reopenEvery = 400;   // close everything and reopen (sometimes with another pool)
  int distinctKeys = 60;   // fewer keys: more equal keys
  std::string path;        // the index file (created empty)
};

// Returns "" when every result, cursor and check agreed with the model,
// else a description of the first disagreement.  Runs IndexInit and
// IndexTerminate itself.
std::string RunModel(const ModelRun& run);

}  // namespace vnk::test

#endif  // VNK_TESTS_BTREE_MODEL_HARNESS_H_
