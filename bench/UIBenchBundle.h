#pragma once

#include <cstdlib>

// The UI benchmarks boot from the data folder the build wrote for them (VORLA_UI_BENCH_BUNDLE, set
// by bench/CMakeLists.txt); a VORLA_UI_TEST_BUNDLE already in the environment names another.
inline void UseUIBenchBundle()
{
    setenv("VORLA_UI_TEST_BUNDLE", VORLA_UI_BENCH_BUNDLE, 0);
}
