// What keeps the server from rebuilding a database's log, as the fault options give it: the errors a
// statement meets opening the data file, writing a new log, or changing a mirrored or grouped database.

#include <array>
#include <utility>

#include "testserver/catalogue.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

// Windows' texts for the errors a server's account meets opening a file, as 5120 quotes them.
constexpr std::array<std::pair<int, std::string_view>, 4> kOpenErrors{{
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {32, "The process cannot access the file because it is being used by another process."},
}};

// The thumbprint of the certificate an --encrypted database's encryption key is protected by: made
// up, of the form the server prints (0x and 40 hex digits).
constexpr std::string_view kCertificateThumbprint = "0x8E3D1A7C5B9F2E4D6A0C1B3E5F7A9D2C4E6B8A01";

}  // namespace

std::optional<std::string_view> OpenErrorText(int error) {
    for (const auto& [number, text] : kOpenErrors) {
        if (number == error) return text;
    }
    return std::nullopt;
}

bool Catalogue::ReadOnlyPrimary(const std::string& name) const {
    return options_.obstacles.readOnlyPrimary.count(UpperAscii(name)) != 0;
}

// Transparent data encryption came with 2008 (10), availability groups with 2012 (11), In-Memory OLTP
// with 2014 (12); database mirroring is in every later server (9). A 2000-generation server has none.
bool Catalogue::Encrypted(const std::string& name) const {
    return Later() && Major() >= 10 && options_.obstacles.encrypted.count(UpperAscii(name)) != 0;
}

bool Catalogue::InAvailabilityGroup(const std::string& name) const {
    return Later() && Major() >= 11 && options_.obstacles.availabilityGroup.count(UpperAscii(name)) != 0;
}

bool Catalogue::Mirrored(const std::string& name) const {
    return Later() && options_.obstacles.mirrored.count(UpperAscii(name)) != 0;
}

bool Catalogue::MemoryOptimized(const std::string& name) const {
    return Later() && Major() >= 12 && options_.obstacles.memoryOptimized.count(UpperAscii(name)) != 0;
}

std::optional<ServerMessage> Catalogue::DataFileOpenRefusal(const std::string& name, const std::string& path) const {
    if (const auto error = options_.obstacles.openErrors.find(UpperAscii(name));
        error != options_.obstacles.openErrors.end()) {
        const std::string number = std::to_string(error->second);
        const std::string text = number + "(" + std::string(OpenErrorText(error->second).value_or("")) + ")";
        return Message(msg::kCannotOpenFile, {path, number, text});
    }
    // The file opens, but its pages cannot be read without the database encryption key.
    if (Encrypted(name)) return Message(msg::kCertificateNotFound, {kCertificateThumbprint});
    return std::nullopt;
}

std::optional<ServerMessage> Catalogue::NewLogRefusal(const std::string& name) const {
    if (ReadOnlyPrimary(name)) return Message(msg::kRebuildLogReadOnly);
    if (MemoryOptimized(name)) return Message(msg::kRebuildLogMemoryOptimized);
    return std::nullopt;
}

std::optional<ServerMessage> Catalogue::PartnershipRefusal(const std::string& name) const {
    if (Mirrored(name) || InAvailabilityGroup(name)) return Message(msg::kMirroringOrAvailabilityGroup, {name});
    return std::nullopt;
}

}  // namespace quenlor::testserver
