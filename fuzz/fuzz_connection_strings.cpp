// The connection strings: the OLE DB string the window's texts are built into, its reader, and
// the FreeTDS string made from it. Every value comes back exactly as given, through each string;
// the only error is quenlor::Exception, and only where the contracts name one.

#include "fuzz/fuzz_check.h"
#include "platform/errors.h"
#include "platform/odbc/free_tds_connection_string.h"
#include "platform/odbc/ole_db_connection_string.h"
#include "repair/server/repair_statements.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quenlor;

namespace {

bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

std::optional<std::string> ValueOf(const std::vector<ConnectionStringPair>& pairs, std::string_view key) {
    for (const ConnectionStringPair& pair : pairs)
        if (SameConnectionStringKey(pair.key, key)) return pair.value;
    return std::nullopt;
}

// The FreeTDS driver's reading of a connection string ending with ";": a value in braces ends
// at the first "}" followed by ";", any other at the first ";".
std::optional<std::map<std::string, std::string>> ReadAsFreeTds(std::string_view text) {
    std::map<std::string, std::string> pairs;
    while (!text.empty()) {
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string key(text.substr(0, equals));
        text.remove_prefix(equals + 1);
        std::size_t end;
        if (text.starts_with('{')) {
            end = text.find("};");
            if (end == std::string_view::npos) return std::nullopt;
            pairs[key] = std::string(text.substr(1, end - 1));
            ++end;
        } else {
            end = text.find(';');
            if (end == std::string_view::npos) return std::nullopt;
            pairs[key] = std::string(text.substr(0, end));
        }
        text.remove_prefix(end + 1);
    }
    return pairs;
}

template <typename Action>
bool Refused(Action action) {
    try {
        action();
        return false;
    } catch (const Exception&) {
        return true;
    } catch (...) {
        QUENLOR_FUZZ_CHECK(!"an error other than quenlor::Exception");
    }
    return true;
}

void CheckBuiltString(const std::string& server, const std::string& user, const std::string& password,
                      const std::string& driver) {
    std::string oleDb;
    const bool refused = Refused([&] { oleDb = BuildConnectionString(server, user, password); });
    QUENLOR_FUZZ_CHECK(refused == (HoldsNul(server) || HoldsNul(user) || HoldsNul(password)));
    if (refused) return;

    std::vector<ConnectionStringPair> pairs;
    QUENLOR_FUZZ_CHECK(!Refused([&] { pairs = ParseOleDbConnectionString(oleDb); }));
    QUENLOR_FUZZ_CHECK(ValueOf(pairs, "Data Source") == server);
    QUENLOR_FUZZ_CHECK(ValueOf(pairs, "User ID") == user);
    QUENLOR_FUZZ_CHECK(ValueOf(pairs, "Password") == password);

    SqlServerLogin login;
    if (Refused([&] { login = ReadSqlServerLogin(oleDb); })) {
        // Only a server name that FreeTDS cannot take (a port that is no port) is refused.
        QUENLOR_FUZZ_CHECK(Refused([&] { FreeTdsServerName(server); }));
        return;
    }
    QUENLOR_FUZZ_CHECK(login.user == user && login.password == password && login.dataSource == server);
    QUENLOR_FUZZ_CHECK(login.server == FreeTdsServerName(server));

    std::string freeTds;
    const auto unsendable = [](std::string_view value) { return HoldsNul(value) || value.find("};") != std::string_view::npos; };
    const bool freeTdsRefused = Refused([&] { freeTds = BuildFreeTdsConnectionString(login, driver); });
    QUENLOR_FUZZ_CHECK(freeTdsRefused == (unsendable(login.server) || unsendable(login.user) || unsendable(login.password) ||
                                          driver.find('}') != std::string::npos || HoldsNul(driver)));
    if (freeTdsRefused) return;
    const auto read = ReadAsFreeTds(freeTds);
    QUENLOR_FUZZ_CHECK(read.has_value());
    QUENLOR_FUZZ_CHECK(read->at("DRIVER") == driver);
    QUENLOR_FUZZ_CHECK(read->at("SERVER") == login.server);
    QUENLOR_FUZZ_CHECK(read->at("UID") == user);
    QUENLOR_FUZZ_CHECK(read->at("PWD") == password);
}

// Any text: read, or refused with quenlor::Exception; what is read is written again by
// QuoteConnectionValue and read back the same.
void CheckAnyString(const std::string& text) {
    std::vector<ConnectionStringPair> pairs;
    if (Refused([&] { pairs = ParseOleDbConnectionString(text); })) return;
    std::string again;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const ConnectionStringPair& pair = pairs[i];
        QUENLOR_FUZZ_CHECK(!pair.key.empty() && pair.key.front() != ' ' && pair.key.back() != ' ' &&
                           pair.key.find_first_of(";=") == std::string::npos);
        for (std::size_t j = 0; j < i; ++j) QUENLOR_FUZZ_CHECK(!SameConnectionStringKey(pairs[j].key, pair.key));
        if (HoldsNul(pair.value)) return;
        // OLE DB itself would read a leading "=" as part of the key, and drop blanks at either end.
        const std::string quoted = QuoteConnectionValue(pair.value);
        QUENLOR_FUZZ_CHECK(quoted.empty() || (quoted.front() != '=' && quoted.front() != ' ' && quoted.front() != '\t' &&
                                              quoted.back() != ' ' && quoted.back() != '\t'));
        again += pair.key + "=" + quoted + ";";
    }
    std::vector<ConnectionStringPair> reread;
    QUENLOR_FUZZ_CHECK(!Refused([&] { reread = ParseOleDbConnectionString(again); }));
    QUENLOR_FUZZ_CHECK(reread.size() == pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        QUENLOR_FUZZ_CHECK(reread[i].key == pairs[i].key && reread[i].value == pairs[i].value);
    Refused([&] { ReadSqlServerLogin(text); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string server = input.ConsumeRandomLengthString(64);
    const std::string user = input.ConsumeRandomLengthString(64);
    const std::string password = input.ConsumeRandomLengthString(64);
    const std::string driver = input.ConsumeBool() ? std::string("FreeTDS") : input.ConsumeRandomLengthString(16);
    const std::string text = input.ConsumeRemainingBytesAsString();
    CheckBuiltString(server, user, password, driver);
    CheckAnyString(text);
    return 0;
}
