#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "testserver/behaviour_choices.h"
#include "testserver/bulk_data_file.h"
#include "testserver/faults.h"
#include "testserver/primary_file_list.h"
#include "testserver/sample_database.h"
#include "testserver/server_context.h"
#include "testserver/tls_context.h"

namespace quenlor::testserver {

struct ServerOptions {
    int port = 0;
    std::string statePath;
    std::string logPath;
    bool digests = true;
    std::string fileRoot;  // every path the server is given lies under this folder
    std::map<char, std::string> drives;  // Windows drive letters (upper case) and the host folders they map to
    std::string productVersion = "8.00.2039";
    std::string defaultLogFolder;  // where a later-generation server puts a log no statement names
    // A demo aid: write a sample primary data file at this path and stop, serving nothing.
    std::string sampleDataFile;
    std::string sampleName = "sales";
    int sampleVersion = 0;                      // 0: the version of the product version
    std::size_t sampleSize = 1024 * 1024;       // bytes, of each file
    int sampleFiles = 1;                        // data files, the primary among them
    std::vector<ListedTable> sampleTables = DefaultSampleTables();  // the user tables its primary records
    FaultOptions faults;
    BehaviourChoices choices;
    BulkChoices bulk;        // how BULK INSERT reads what the documentation leaves open
    std::string dumpFolder;  // where tables with rows are written after each change (empty: nowhere)
    Credentials credentials;
    EncryptionOptions encryption;
};

// A command line that cannot be followed; the message names the option, never a password.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the command line, and the login and password from the environment or --login/--password-file.
ServerOptions ParseServerOptions(const std::vector<std::string>& arguments);

// The --help text.
std::string UsageText();

}  // namespace quenlor::testserver
