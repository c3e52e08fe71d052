#include "repair/server/server_refusals.h"

#include "repair/telling/refusal_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quenlor {
namespace {

using namespace RefusalText;

TEST(ServerRefusals, EachKnownRefusalNamesItsCauseAndRemedy) {
    struct Case {
        int number;
        std::string text;
        std::optional<std::string_view> explained;
    };
    const Case cases[] = {
        // The operating-system error inside 5120 (2005 on) and 5123 (the 2000 and later wordings).
        {5120, "Unable to open the physical file \"/d/s.mdf\". Operating system error 2: \"2(The system cannot find the file specified.)\".", kFileNotFound},
        {5120, "Unable to open the physical file \"/d/s.mdf\". Operating system error 5: \"5(Access is denied.)\".", kAccessDenied},
        {5123, "CREATE FILE encountered operating system error 5(Access is denied.) while attempting to open or create the physical file '/d/s.mdf'.", kAccessDenied},
        {5123, "CREATE FILE encountered operating system error 3(The system cannot find the path specified.) while ...", kFolderNotFound},
        {5120, "Unable to open the physical file \"C:\\d\\s.mdf\". Operating system error 32: \"32(The process cannot access the file because it is being used by another process.)\".", kFileInUse},
        {5120, "Unable to open the physical file \"/d/s.mdf\". Operating system error 1117: \"...\".", kFileNotOpened},
        {5123, "CREATE FILE failed.", kFileNotOpened},
        {5129, "The log cannot be rebuilt when the primary file is read-only.", kReadOnly},
        {5118, "The file \"C:\\d\\s.mdf\" is compressed but does not reside in a read-only database or filegroup.", kCompressed},
        {5110, "The file \"\\\\host\\share\\s.mdf\" is on a network path that is not supported for database files.", kNetworkPath},
        {1468, "The operation cannot be performed on database \"s\" because it is involved in a database mirroring session or an availability group.", kMirroredOrInGroup},
        {33111, "Cannot find server certificate with thumbprint '0x12'.", kEncrypted},
        {5173, "One or more files do not match the primary file of the database.", kFilesDoNotMatch},
        {41000, "Rebuilding the log is not supported for databases with a MEMORY_OPTIMIZED_DATA filegroup.", kMemoryOptimized},
        {5113, "The log cannot be rebuilt because the database was not cleanly shut down.", kNotCleanlyShutDown},
        {7909, "The emergency-mode repair failed.", kUnrepairable},
        {8930, "Database error: database 5 has inconsistent metadata.", kUnrepairable},
        {824, "SQL Server detected a logical consistency-based I/O error.", kDamaged},
        // Numbers the table does not know keep the server's words alone.
        {8921, "Check terminated. A failure was detected while collecting facts.", kCheckCouldNotStart},
        {5105, "Device activation error. The physical file name '/d/s_log.ldf' may be incorrect.", std::nullopt},
        {8999, "Database tempdb allocation errors prevent further DBCC processing.", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> explained = ExplainServerMessage({c.number, 1, 16, 1, c.text});
        EXPECT_EQ(explained.has_value(), c.explained.has_value()) << c.number << " " << c.text;
        if (explained && c.explained) {
            EXPECT_EQ(*explained, *c.explained) << c.number << " " << c.text;
        }
    }
}

TEST(ServerRefusals, TheExplanationsOfAStepAreEachGivenOnceInTheirOrder) {
    const std::vector<ServerMessage> said = {
        {5129, 1, 16, 1, "The log cannot be rebuilt when the primary file is read-only."},
        {5105, 1, 16, 1, "Device activation error."},
        {5244, 1, 16, 1, "Repair refused."},
        {5123, 1, 16, 1, "CREATE FILE encountered operating system error 5(Access is denied.) while ..."},
    };
    EXPECT_EQ(ExplainServerMessages(said), (std::vector<std::string>{std::string(kReadOnly), std::string(kAccessDenied)}));
    EXPECT_EQ(OperatingSystemErrorIn("... Operating system error 32: ..."), 32);
    // The file a refusal to open names, in either generation's quotes.
    EXPECT_EQ(FileNamedIn({5120, 1, 16, 1, "Unable to open the physical file \"/d/s_2.ndf\". Operating system error 2: ..."}),
              "/d/s_2.ndf");
    EXPECT_EQ(FileNamedIn({5120, 1, 16, 1, "Unable to open the physical file 'C:\\d\\s.mdf'. ..."}), "C:\\d\\s.mdf");
    EXPECT_EQ(FileNamedIn({5105, 1, 16, 1, "Device activation error. The physical file name '/d/x' may be incorrect."}),
              std::nullopt);
    EXPECT_EQ(OperatingSystemErrorIn("operating system error (none)"), std::nullopt);
}

}  // namespace
}  // namespace quenlor
