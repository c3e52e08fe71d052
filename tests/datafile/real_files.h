#pragma once

// The tests' real data files (Microsoft's pubs, written by real servers), decompressed once per
// test program into a temporary folder, and copies of them for tests that damage a file.

#include <cstdint>
#include <filesystem>
#include <string>

namespace quenlor::test {

// The decompressed file of the fixture "pubs-611.mdf" or "pubs-655.mdf"; never to be changed.
std::filesystem::path RealFile(const std::string& name);
// A fresh temporary folder of the test program.
std::filesystem::path NewTemporaryFolder(const std::string& stem);
// A copy of a real file in a new temporary folder, to be damaged.
std::filesystem::path CopyOfRealFile(const std::string& name);
// The fixtures' folder (instpubs.sql, PROVENANCE).
std::filesystem::path FixtureFolder();
// Damages a copy: the byte at `offset` of the file XORed with `mask`.
void XorByte(const std::filesystem::path& path, std::uint64_t offset, std::uint8_t mask);

}  // namespace quenlor::test
