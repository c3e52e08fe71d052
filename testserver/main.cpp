// quenlor-testserver: a stand-in for a 2000-generation SQL Server over TDS, for the tests and the demo.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "platform/errors.h"

#include "testserver/boot_page.h"
#include "testserver/catalogue.h"
#include "testserver/faults.h"
#include "testserver/sample_database.h"
#include "testserver/server_options.h"
#include "testserver/tds_server.h"

using namespace quenlor::testserver;

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::cout << UsageText();
            return 0;
        }
    }
    ServerOptions options;
    try {
        options = ParseServerOptions(arguments);
    } catch (const UsageError& error) {
        std::cerr << "quenlor-testserver: " << error.what() << "\n" << "Try --help.\n";
        return 2;
    }
    if (!options.sampleDataFile.empty()) {
        const int version = options.sampleVersion != 0 ? options.sampleVersion
                                                       : DatabaseVersionsOf(options.productVersion).own;
        const std::string failed = WriteSampleDatabase(options.sampleDataFile, options.sampleName, version,
                                                       options.sampleSize, options.sampleFiles, options.sampleTables);
        if (failed.empty()) return 0;
        std::cerr << "quenlor-testserver: cannot write " << failed << "\n";
        return 1;
    }

    // SIGINT and SIGTERM are taken by a thread of their own; no other thread sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    CatalogueOptions catalogueOptions{options.digests, options.faults.unrepairable, options.fileRoot,
                                      options.productVersion, options.faults.inUse, options.faults.damaged,
                                      options.faults.cleanlyShutDown, options.drives, options.defaultLogFolder,
                                      options.choices, options.faults.obstacles, options.faults.damagedTables,
                                      options.faults.unreadableTables};
    catalogueOptions.unrepairedTables = options.faults.unrepairedTables;
    catalogueOptions.maskedTables = options.faults.maskedTables;
    catalogueOptions.badPages = options.faults.badPages;
    catalogueOptions.emergencyRepairFails = options.faults.emergencyRepairFails;
    catalogueOptions.dumpFolder = options.dumpFolder;
    catalogueOptions.bulk = options.bulk;
    Catalogue catalogue(std::move(catalogueOptions));
    // A state file kept from an earlier run holds the catalogue this start takes up.
    if (std::error_code ignored; !options.statePath.empty() && std::filesystem::exists(options.statePath, ignored)) {
        try {
            std::ifstream in(options.statePath, std::ios::binary);
            if (!in) throw quenlor::Exception("cannot read it");
            std::stringstream text;
            text << in.rdbuf();
            catalogue.StartFromState(text.str());
        } catch (const quenlor::Exception& error) {
            std::cerr << "quenlor-testserver: --state: '" << options.statePath
                      << "' does not hold a catalogue: " << error.what() << "\n";
            return 2;
        }
    }
    Faults faults(options.faults);
    BatchLog log(options.logPath);
    StateFile state(options.statePath);
    std::atomic<bool> stopping{false};
    ServerContext context{catalogue, faults, options.credentials, log, state, stopping};
    // Real servers encrypt from 2005 on, with a certificate of their own unless given one.
    const EncryptionMode encryption =
        options.encryption.mode.value_or(catalogue.ServerGeneration() == Generation::Sql2000 ? EncryptionMode::None
                                                                                             : EncryptionMode::Login);
    if (encryption != EncryptionMode::None || !options.encryption.certificateFile.empty()) {
        try {
            context.tls = std::make_shared<const TlsContext>(options.encryption, encryption);
        } catch (const std::exception& error) {
            std::cerr << "quenlor-testserver: " << error.what() << "\n";
            return 2;
        }
        if (!options.encryption.writeCertificate.empty()) {
            std::ofstream out(options.encryption.writeCertificate, std::ios::binary);
            out << context.tls->CertificatePem();
            if (!out.flush()) {
                std::cerr << "quenlor-testserver: cannot write " << options.encryption.writeCertificate << "\n";
                return 1;
            }
        }
    }

    try {
        TdsServer server(context, options.port);
        state.Write(catalogue);
        std::cout << "listening on 127.0.0.1:" << server.Port() << std::endl;

        std::thread signalWaiter([&server, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            server.Stop();
        });
        server.Run();
        // Run ends only through Stop, which the signal thread calls.
        signalWaiter.join();
    } catch (const std::exception& error) {
        std::cerr << "quenlor-testserver: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
