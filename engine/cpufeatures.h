#pragma once

namespace engine {

/// True when the processor the program runs on has AVX2, asked once.
inline bool processorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init(); // may run before the run-time library's own set-up
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

/// True when the processor has AVX-512 with its byte and word instructions, asked once.
inline bool processorHasAvx512()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return has;
#else
    return false;
#endif
}

} // namespace engine
