// Writes seeds for fuzz_data_file_header into a folder: page 0 and page 9 of files of each kind,
// as the tests' fixture writer makes them (one input: page 0 followed by page 9).

#include "tests/support/data_file_pages.h"

#include <fstream>
#include <iostream>
#include <string>

using namespace quenlor;
using quenlor::testing::DataFilePages;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seed_pages FOLDER\n";
        return 2;
    }
    const DataFilePages seeds[] = {
        {.version = 539, .name = "sales"},
        {.version = 661, .name = "Sales2008", .cleanlyShutDown = false},
        {.version = 957, .name = "销售", .checksum = false, .tornPageBits = true},
        {.version = 904, .name = "x", .checksum = false},
        {.kind = DataFileKind::Log},
        {.kind = DataFileKind::SecondaryData, .fileId = 7},
        {.kind = DataFileKind::Backup},
        {.pages = 9},
    };
    int number = 0;
    for (const DataFilePages& seed : seeds) {
        const std::string bytes = testing::DataFileBytes(seed);
        const std::string input = testing::PageOf(bytes, 0) + testing::PageOf(bytes, 9);
        std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(++number), std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        if (!out) return 1;
    }
    return 0;
}
