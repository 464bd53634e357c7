// The engine against a std::multimap model, seeded, with small blocks for
// deep trees; the structure checker after every step.
#include <gtest/gtest.h>

#include "model_harness.h"
#include "support/temp_dir.h"

namespace vnk::test {
namespace {

struct ModelCase {
  int blockSize;
  uint32_t seed;
  int distinctKeys;
};

class ModelTest : public ::testing::TestWithParam<ModelCase> {};

// Each parameter set gets its own temporary directory, and RunModel starts and ends the engine
// itself, so the body sets up no pool. The fields not set here keep their ModelRun defaults.
TEST_P(ModelTest, AgreesWithMultimap) {
  TempDir dir;
  ModelRun run;
  run.seed = GetParam().seed;
  run.blockSize = GetParam().blockSize;
  run.distinctKeys = GetParam().distinctKeys;
  // With reopenEvery left at 400, 2500 operations leave room for six reopens.
  run.operations = 2500;
  run.path = dir.Path("model.ndx");
  EXPECT_EQ(RunModel(run), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelTest,
                         ::testing::Values(ModelCase{64, 1, 40}, ModelCase{64, 2, 200},
                                           ModelCase{96, 3, 12}, ModelCase{128, 4, 80},
                                           ModelCase{200, 5, 300}, ModelCase{512, 6, 600}),
                         [](const auto& info) {
                           // Size and seed form the name, as in Block64Seed1. googletest wants
                           // unique names, so a new case must not differ in distinctKeys alone.
                           return "Block" + std::to_string(info.param.blockSize) + "Seed" +
                                  std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace vnk::test
