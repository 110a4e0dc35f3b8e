/*
 * Declares the call that registers the archive workloads with Google Benchmark.
 */
#pragma once

#include "workloads.h"

namespace zipgfx_bench {

void RegisterArchiveBenchmarks(const Workloads& workloads);

}  // namespace zipgfx_bench
