#pragma once

namespace zipgfx_bench {

void RegisterPixelBenchmarks();

}  // namespace zipgfx_bench
