// The export benchmark's data file: one table of ROWS rows of about a kilobyte each (a million
// rows make 1.1 GiB), written by the tests' own writer of data files.
//   generate_data_file FILE [ROWS]
#include "tests/datafile/data_file_writer.h"

#include <cstdlib>
#include <iostream>
#include <string>

using namespace quenlor::test;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: generate_data_file FILE [ROWS]\n";
        return 2;
    }
    const long long rows = argc > 2 ? std::atoll(argv[2]) : 1000000;
    constexpr std::uint32_t kLatin1General = 0x0000d008;
    WriterTable table;
    table.name = "orders";
    table.columns = {{"id", 56, 4, 0, 0, 0, false},
                     {"customer", 167, 100, 0, 0, kLatin1General},
                     {"amount", 60, 8},
                     {"placed", 61, 8},
                     {"shipped", 104, 1},
                     {"note", 175, 1000, 0, 0, kLatin1General}};
    long long n = 0;
    std::string note(1000, ' ');
    table.nextRow = [&](WriterRow& row) {
        if (n == rows) return false;
        ++n;
        const std::string customer = "Customer " + std::to_string(n % 9973) + ", \"Ltd\"";
        note.replace(0, 20, std::to_string(n * 7919) + std::string(20, '.'), 0, 20);
        row.values = {{StoredInt(n, 4)},
                      {customer},
                      {StoredInt(n * 1234 % 100000000, 8)},
                      {StoredInt(n % 25920000, 4) + StoredInt(40000 + n % 3000, 4)},
                      {std::string(1, static_cast<char>(n % 2))},
                      {n % 10 == 0 ? StoredValue{} : StoredValue{note}}};
        return true;
    };
    DataFileWriter writer(904, "bench");
    writer.add(std::move(table));
    writer.write(argv[1]);
    std::cout << rows << "\n";
    return 0;
}
