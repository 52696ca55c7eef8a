#pragma once
// What a fuzz target calls when an input breaks a rule of the code under test: the rule is printed
// and the process aborts, which libFuzzer keeps as a crash and the replay run reports as a failure.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                             \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)
