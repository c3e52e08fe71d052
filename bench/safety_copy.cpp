// The benchmark's program for the safety copy: copies one file to a new path the way a repair
// run makes its safety copy (under the unfinished name, flushed to the disk, renamed, the folder
// flushed), and prints the wall time in milliseconds.
//   safety_copy FROM TO

#include "platform/posix/posix_file_system.h"
#include "repair/files/safety_copy.h"

#include <chrono>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: safety_copy FROM TO\n";
        return 2;
    }
    quenlor::PosixFileSystem files;
    const auto start = std::chrono::steady_clock::now();
    const bool copied = quenlor::CopyDurably(files, argv[1], argv[2], [](std::uint64_t, std::uint64_t) {});
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!copied) {
        std::cerr << "safety_copy: the copy failed\n";
        return 1;
    }
    std::printf("%.2f\n", took.count());
    return 0;
}
