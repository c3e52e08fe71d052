#pragma once

#include <cstdio>
#include <cstdlib>

// A property that every input must keep; a breach ends the run, which libFuzzer reports with
// the input that caused it.
#define QUENLOR_FUZZ_CHECK(condition)                                                                       \
    do {                                                                                                    \
        if (!(condition)) {                                                                                 \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (false)
