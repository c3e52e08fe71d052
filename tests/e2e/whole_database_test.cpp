// Databases of several files repaired whole from the window against the stand-in, on both
// generations: each layout ends repaired with every data file back in its place; a missing
// secondary stops the run untouched; a server that refuses the layout ends with every file back.

#include "tests/e2e/end_to_end_fixture.h"

#include "repair/telling/data_file_texts.h"
#include "repair/telling/refusal_texts.h"

#include <algorithm>
#include <map>

namespace quenlor {
namespace {

using namespace end_to_end;
using namespace RepairText;
using ::testing::HasSubstr;
using testserver::ListedFile;

const std::vector<std::string> kServer2019 = {"--product-version", "15.0.2000.5"};

std::vector<std::string> With(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

class WholeDatabase : public RepairEndToEnd {
protected:
    // The database's files as its primary lists them, recorded in `recordedFolder` (this machine's
    // data folder, or the one the files were copied from), and the files written here: the primary,
    // each secondary (its own mark in it), and each log that is still there (a damaged one).
    void WriteDatabase(int version, bool cleanlyShutDown, int dataFiles, int logFiles, const std::string& recordedFolder,
                       bool firstLogThere = true) {
        listed.clear();
        contents.clear();
        const auto recorded = [&](const std::string& name) { return recordedFolder + name; };
        listed.push_back({1, "sales", recorded("sales_Data.mdf"), false});
        for (int log = 1; log <= logFiles; ++log) {
            const std::string name = log == 1 ? "sales_log.ldf" : "sales_log" + std::to_string(log) + ".ldf";
            listed.push_back({log == 1 ? 2 : dataFiles + log, "sales_log" + (log == 1 ? "" : std::to_string(log)),
                              recorded(name), true});
            if (log > 1 || firstLogThere) Write(data / name, "damaged log " + std::to_string(log));
        }
        for (int file = 2; file <= dataFiles; ++file) {
            const std::string name = "sales_" + std::to_string(file) + ".ndf";
            listed.push_back({file + 1, "sales_" + std::to_string(file), recorded(name), false});
            contents[name] = testing::DataFileBytes({.kind = DataFileKind::SecondaryData,
                                                     .fileId = static_cast<std::uint16_t>(file + 1),
                                                     .version = version,
                                                     .createVersion = version,
                                                     .belongsTo = "sales"});
            Write(data / name, contents[name]);
        }
        contents["sales_Data.mdf"] = testing::DataFileBytes(
            {.version = version, .createVersion = version, .cleanlyShutDown = cleanlyShutDown, .files = listed});
        Write(data / "sales_Data.mdf", contents["sales_Data.mdf"]);
    }

    std::vector<ListedFile> listed;
    std::map<std::string, std::string> contents;  // each data file's bytes as written
};

// Each layout on each generation: "修复完成" (or the attach's own end), every data file back where it
// was and byte for byte as it was (the stand-in changes no data), the server holding every data file
// at its path, nothing parked left, every old log aside.
TEST_F(WholeDatabase, EachLayoutEndsRepairedWithEveryDataFileBack) {
    struct Case {
        std::string what;
        std::vector<std::string> serverArgs;
        int version;
        bool cleanlyShutDown;
        int dataFiles, logFiles;
        bool recordedElsewhere;
        std::string end;
    };
    const Case cases[] = {
        {"2000, 1 data + 1 log", {}, 539, false, 1, 1, false, "修复完成"},
        {"2000, 3 data + 1 log", {}, 539, false, 3, 1, false, "修复完成"},
        {"2000, 2 data + 2 logs", {}, 539, false, 2, 2, false, "修复完成"},
        {"2000, recorded in another folder", {}, 539, false, 3, 1, true, "修复完成"},
        {"2019, 1 data + 1 log", kServer2019, 904, false, 1, 1, false, "修复完成"},
        {"2019, 3 data + 1 log", kServer2019, 904, false, 3, 1, false, "修复完成"},
        {"2019, 2 data + 2 logs", kServer2019, 904, false, 2, 2, false, "修复完成"},
        {"2019, recorded in another folder", kServer2019, 904, false, 3, 1, true, "修复完成"},
        {"2019, shut down cleanly: the attach names every file",
         With(kServer2019, {"--cleanly-shut-down", "sales"}), 904, true, 3, 1, false, "数据库已附加"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        StartServer(c.serverArgs);
        WriteDatabase(c.version, c.cleanlyShutDown, c.dataFiles, c.logFiles,
                      c.recordedElsewhere ? std::string("D:\\Old\\") : data.string() + "/");
        OpenWindow();
        Choose(data / "sales_Data.mdf");
        Repair();
        ASSERT_FALSE(Information().empty()) << ::testing::PrintToString(Errors());
        EXPECT_THAT(Information().back(), HasSubstr(c.end));
        // Every data file back as it was, and its safety copy whole beside it.
        for (const auto& [name, content] : contents) {
            EXPECT_EQ(Read(data / name), content) << name;
            EXPECT_EQ(Read(data / (name + ".before-repair")), content) << name;
        }
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.ends_with(".mdf1") || name.ends_with(".ndf1") || name.ends_with(".repair-journal")) << name;
        }
        for (int log = 2; log <= c.logFiles; ++log)
            EXPECT_EQ(Read(data / ("sales_log" + std::to_string(log) + ".ldf_bak")), "damaged log " + std::to_string(log));
        const auto state = server->State();
        ASSERT_NE(state.Find("sales"), nullptr);
        EXPECT_EQ(state.Find("sales")->liveState, "ONLINE");
        std::size_t dataFilesRegistered = 0;
        for (const testing::FileState& file : state.Find("sales")->files) {
            if (file.log) continue;
            ++dataFilesRegistered;
            EXPECT_TRUE(fs::exists(file.path)) << file.path;
        }
        EXPECT_EQ(dataFilesRegistered, static_cast<std::size_t>(c.dataFiles));
        EXPECT_TRUE(Button2Idle());
        form.reset();
        TearDown();
    }
}

// A secondary data file in neither place stops the run before anything moves or is sent, naming it.
TEST_F(WholeDatabase, AMissingSecondaryStopsTheRunUntouched) {
    for (const std::vector<std::string>& serverArgs : {std::vector<std::string>{}, kServer2019}) {
        SCOPED_TRACE(serverArgs.empty() ? "2000" : "2019");
        SetUp();
        StartServer(serverArgs);
        WriteDatabase(serverArgs.empty() ? 539 : 904, false, 3, 1, "D:\\Data\\");
        fs::remove(data / "sales_3.ndf");
        contents.erase("sales_3.ndf");
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(data)) before[entry.path().filename().string()] = Read(entry.path());
        OpenWindow();
        Choose(data / "sales_Data.mdf");
        Repair();
        EXPECT_THAT(Information(), ::testing::Contains(DatabaseFilesText::SecondaryMissing(
                                       "sales", "sales_3.ndf", "D:\\Data\\sales_3.ndf", data.string())));
        EXPECT_FILES_UNTOUCHED(data, before);
        EXPECT_EQ(server->State().Find("sales"), nullptr);
        EXPECT_EQ(server->BatchLog().find("CREATE DATABASE"), std::string::npos);
        form.reset();
        TearDown();
    }
}

// Where the server refuses the database the stub swap gives it, the run ends with that explained
// and every file back, never "修复完成": a server that cannot read the primary file's list (the run
// goes on as one data file and says so, and the server refuses a database whose primary lists more),
// and one that holds the primary's recorded paths against the catalogue's (files copied from another
// machine).
TEST_F(WholeDatabase, ARefusalOfTheLayoutEndsWithEveryFileBack) {
    struct Case {
        std::string what;
        std::vector<std::string> serverArgs;
        int version;
        bool recordedElsewhere;
        std::string said;
    };
    const Case cases[] = {
        {"2000, no list", {"--refuse-checkprimaryfile"}, 539, false, std::string(DatabaseFilesText::kListUnknown)},
        {"2019, no list", With(kServer2019, {"--refuse-checkprimaryfile"}), 904, false,
         std::string(DatabaseFilesText::kListUnknown)},
        {"2000, recorded paths checked", {"--layout-checks-paths"}, 539, true, std::string(RefusalText::kFilesDoNotMatch)},
        {"2019, recorded paths checked", With(kServer2019, {"--layout-checks-paths"}), 904, true,
         std::string(RefusalText::kFilesDoNotMatch)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        StartServer(c.serverArgs);
        WriteDatabase(c.version, false, 3, 1, c.recordedElsewhere ? std::string("D:\\Old\\") : data.string() + "/");
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(data)) before[entry.path().filename().string()] = Read(entry.path());
        OpenWindow();
        Choose(data / "sales_Data.mdf");
        Repair();
        std::string said;
        for (const std::string& text : Information()) said += text + "\n";
        for (const std::string& text : Errors()) said += text + "\n";
        EXPECT_THAT(said, HasSubstr(std::string(kPutBackAfterRefusal)));
        EXPECT_THAT(said, ::testing::Not(HasSubstr("修复完成")));
        std::vector<std::string> report;
        for (const auto& entry : fs::directory_iterator(data)) {
            if (entry.path().filename().string().find("_repair_") != std::string::npos) report.push_back(Read(entry.path()));
        }
        ASSERT_EQ(report.size(), 1u);
        EXPECT_THAT(report.front() + said, HasSubstr(c.said));
        // Every file back; the safety copy of what was copied kept beside it.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (name.find("_repair_") == std::string::npos && !name.ends_with(".before-repair")) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> namesBefore;
        for (const auto& [name, content] : before) {
            namesBefore.push_back(name);
            EXPECT_EQ(Read(data / name), content) << name;
        }
        EXPECT_EQ(names, namesBefore);
        EXPECT_EQ(server->State().Find("sales"), nullptr);
        form.reset();
        TearDown();
    }
}

}  // namespace
}  // namespace quenlor
