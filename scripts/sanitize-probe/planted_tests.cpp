// Test programs whose faults a sanitizer run misses when it does not read
// what ran (scripts/sanitize runs them through ctest as it runs the suite):
//
//   planted_fault_test  a test that reads a block after freeing it, run with
//                       a GTEST_FILTER inherited from the caller's
//                       environment that selects no test of it
//   planted_skips_test  a fixture that skips every test, so the program
//                       passes without checking anything

#include <gtest/gtest.h>

#include <cstring>

namespace {

#ifdef PLANT_SKIPS

class PlantedSkips : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_SKIP() << "planted: every test of this fixture skips"; }
};

TEST_F(PlantedSkips, First) {
  EXPECT_TRUE(false);
}

TEST_F(PlantedSkips, Second) {
  EXPECT_TRUE(false);
}

#else

char* volatile g_freed = nullptr;

[[gnu::noinline]] char ReadPlantedBlockAfterFree() {
  g_freed = new char[32];
  std::memset(g_freed, 3, 32);
  delete[] g_freed;
  return g_freed[4];
}

TEST(PlantedFault, ReadsABlockAfterFreeingIt) {
  EXPECT_EQ(ReadPlantedBlockAfterFree(), 3);
}

#endif

}  // namespace
