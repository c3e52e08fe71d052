#include "tests/support/server_state.h"

#include "platform/text/ascii_case.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quenlor::testing {

const DatabaseState* ServerState::Find(std::string_view name) const {
    for (const DatabaseState& database : databases) {
        if (EqualIgnoringCase(database.name, name)) return &database;
    }
    return nullptr;
}

ServerState ParseServerState(std::string_view json) {
    try {
        const nlohmann::json document = nlohmann::json::parse(json);
        ServerState state;
        for (const nlohmann::json& entry : document.at("databases")) {
            DatabaseState database;
            database.name = entry.at("name").get<std::string>();
            database.id = entry.at("id").get<int>();
            database.status = entry.at("status").get<int>();
            database.dataPath = entry.at("dataPath").get<std::string>();
            database.logPath = entry.at("logPath").get<std::string>();
            database.attachedContent = entry.at("attachedContent").get<std::string>();
            database.digest = entry.at("digest").get<std::string>();
            database.liveState = entry.at("liveState").get<std::string>();
            database.userAccess = entry.at("userAccess").get<std::string>();
            const nlohmann::json& fileVersion = entry.at("fileVersion");
            database.fileVersion = fileVersion.is_null() ? 0 : fileVersion.get<int>();
            for (const nlohmann::json& item : entry.value("files", nlohmann::json::array())) {
                database.files.push_back({item.at("fileId").get<int>(), item.at("name").get<std::string>(),
                                          item.at("path").get<std::string>(), item.at("log").get<bool>()});
            }
            for (const nlohmann::json& item : entry.value("tables", nlohmann::json::array())) {
                database.tables.push_back({item.at("schema").get<std::string>(), item.at("name").get<std::string>(),
                                           item.at("rows").get<long long>(), item.at("objectId").get<long long>()});
            }
            state.databases.push_back(std::move(database));
        }
        state.allowUpdates = document.at("allowUpdates").get<int>();
        state.allowUpdatesConfigured = document.at("allowUpdatesConfigured").get<int>();
        state.logins = document.at("logins").get<int>();
        state.refusedLogins = document.at("refusedLogins").get<int>();
        state.connections = document.at("connections").get<int>();
        return state;
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(std::string("not a state snapshot: ") + error.what());
    }
}

}  // namespace quenlor::testing
