#include "platform/responsive_file_system.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quenlor {
namespace {

// Copies in steps that each wait until the user-interface thread has seen the one before.
class SteppedCopy : public FileSystem {
public:
    std::thread::id copiedOn;
    std::atomic<std::uint64_t> seen{0};

    bool Exists(const std::string&) const override { return false; }
    bool Rename(const std::string&, const std::string&) override { return false; }
    bool Delete(const std::string&) override { return false; }
    std::optional<std::uint64_t> FileSize(const std::string&) const override { return 30; }
    std::optional<std::uint64_t> FreeSpace(const std::string&) const override { return 100; }
    bool CopyToNew(const std::string&, const std::string& to,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) override {
        copiedOn = std::this_thread::get_id();
        for (std::uint64_t done = 10; done <= 30; done += 10) {
            progress(done, 30);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (seen < done && done < 30 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        }
        return to == "good";
    }
    std::thread::id flushedOn;
    bool Flush(const std::string& path) override {
        flushedOn = std::this_thread::get_id();
        return path == "good";
    }
    bool WriteNew(const std::string&, const std::string&) override { return false; }
    bool AppendDurably(const std::string&, const std::string&) override { return false; }
    bool Append(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ReadText(const std::string&) const override { return std::nullopt; }
    // A file of ten bytes at the one path that exists.
    std::optional<std::string> ReadStart(const std::string& path, std::size_t maxBytes) const override {
        if (!(path == "good")) return std::nullopt;
        return std::string("0123456789").substr(0, maxBytes);
    }
    std::vector<std::string> FileNames(const std::string&) const override { return {}; }
};

class ResponsiveFileSystemTest : public QObject {
    Q_OBJECT

private slots:
    // The first bytes of a file come straight from the inner file system, as it gives them.
    void readsAFilesStartAsTheInnerOneGivesIt() {
        ResponsiveFileSystem files(std::make_unique<SteppedCopy>(), std::make_shared<WaitPolicy>());
        QCOMPARE(files.ReadStart("good", 4), std::optional<std::string>("0123"));
        QCOMPARE(files.ReadStart("good", 100), std::optional<std::string>("0123456789"));
        QCOMPARE(files.ReadStart("bad", 4), std::optional<std::string>());
    }

    // The copy runs on the worker; its progress arrives on the user-interface thread, ending with
    // the whole size; its answer comes back as given.
    void copiesOffTheUiThreadWithProgressOnIt() {
        auto inner = std::make_unique<SteppedCopy>();
        SteppedCopy& stepped = *inner;
        ResponsiveFileSystem files(std::move(inner), std::make_shared<WaitPolicy>());
        std::vector<std::uint64_t> progress;
        bool onUiThread = true;
        QVERIFY(files.CopyToNew("from", "good", [&](std::uint64_t done, std::uint64_t total) {
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
            progress.push_back(done);
            stepped.seen = done;
            QCOMPARE(total, std::uint64_t{30});
        }));
        QVERIFY(stepped.copiedOn != std::this_thread::get_id());
        QVERIFY(onUiThread);
        QCOMPARE(progress, (std::vector<std::uint64_t>{10, 20, 30}));
        QVERIFY(!files.CopyToNew("from", "bad", [](std::uint64_t, std::uint64_t) {}));
        // The flush of a large copy waits as long as a copy: on the worker too, its answer as given.
        QVERIFY(files.Flush("good"));
        QVERIFY(stepped.flushedOn != std::this_thread::get_id());
        QVERIFY(stepped.flushedOn != std::thread::id());
        QVERIFY(!files.Flush("bad"));
    }
};

}  // namespace
}  // namespace quenlor

QTEST_MAIN(quenlor::ResponsiveFileSystemTest)
#include "responsive_file_system_test.moc"
