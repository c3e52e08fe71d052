#pragma once

#include <string_view>

namespace quenlor::testserver {

// Which server the stand-in plays, decided by its product version: major version 8 and below is a
// 2000-generation server (a writable catalogue, DBCC REBUILD_LOG); 9 (2005) and later have catalogue
// views, EMERGENCY mode and CREATE DATABASE ... FOR ATTACH_REBUILD_LOG instead.
enum class Generation { Sql2000, Later };

// The number before the first dot of a product version such as "9.00.5000.00" (0 when there is none).
constexpr int MajorVersion(std::string_view productVersion) {
    int major = 0;
    for (const char c : productVersion) {
        if (c < '0' || c > '9') break;
        major = major * 10 + (c - '0');
    }
    return major;
}

constexpr Generation GenerationOf(std::string_view productVersion) {
    return MajorVersion(productVersion) >= 9 ? Generation::Later : Generation::Sql2000;
}

}  // namespace quenlor::testserver
