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

namespace quenlor::testserver {

// The database versions (a boot page's dbi_version) a server of that product version opens: up to
// its own, which an older file it accepts is upgraded to, and from the oldest it can upgrade.
struct DatabaseVersions {
    int oldest = 0;
    int own = 0;
};

// 8.x (2000): 515 to 539; 9.x (2005): 539 to 612; 10.0 (2008): 539 to 655; 10.50 (2008 R2): 539 to
// 661; 11 (2012): 611 to 706; 12: 782; 13: 852; 14: 869; 15: 904; 16 (2022) and later: 957. A major
// version below 8 is taken as 8.
constexpr DatabaseVersions DatabaseVersionsOf(std::string_view productVersion) {
    const int major = MajorVersion(productVersion);
    const std::size_t dot = productVersion.find('.');
    const int minor = dot == std::string_view::npos ? 0 : MajorVersion(productVersion.substr(dot + 1));
    switch (major) {
    case 9: return {539, 612};
    case 10: return {539, minor >= 50 ? 661 : 655};
    case 11: return {611, 706};
    case 12: return {611, 782};
    case 13: return {611, 852};
    case 14: return {611, 869};
    case 15: return {611, 904};
    default: return major >= 16 ? DatabaseVersions{611, 957} : DatabaseVersions{515, 539};
    }
}

static_assert(DatabaseVersionsOf("8.00.2039").own == 539 && DatabaseVersionsOf("10.00.1600").own == 655 &&
              DatabaseVersionsOf("10.50.1600.1").own == 661 && DatabaseVersionsOf("16.00.1000.6").oldest == 611);

}  // namespace quenlor::testserver
