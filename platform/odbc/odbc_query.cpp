#include "platform/odbc/odbc_query.h"

#include "platform/errors.h"
#include "platform/odbc/driver_messages.h"
#include "platform/odbc/free_tds_connection_string.h"
#include "platform/odbc/sql_server_drivers.h"
#include "platform/odbc/statement_functions.h"
#include "platform/odbc/strict_encryption_probe.h"
#include "platform/platform_texts.h"
#include "platform/text/secret_wipe.h"
#include "platform/text/utf16.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

namespace quenlor {

namespace {

#ifdef _WIN32
// What the OLE DB components of Windows say when the database client is missing, in every language
// of the run.
constexpr Text kCreationError = Text::Same(
    "Error creating object.  Please verify that the Microsoft Data Access Components 2.1 (or later) have been "
    "properly installed");
#else
using PlatformText::kCreationError;
#endif

// The round trip that proves a kept connection.
constexpr char16_t kProbe[] = u"SELECT 1";

// How long a cancelled statement may go on running before it is cancelled again.
constexpr auto kCancelRepeat = std::chrono::milliseconds(200);
// How long a call that waits for the server has run before a cancel is sent to it: by then the
// driver has sent its request and waits for the answer. FreeTDS's cancel from another thread while
// it still writes the request breaks the packet it writes.
constexpr auto kCancelSettle = std::chrono::milliseconds(100);
constexpr auto kCancelPoll = std::chrono::milliseconds(25);

// Diagnostic fields of the SQL Server drivers (odbcss.h), which FreeTDS fills for
// messages that come from the server.
constexpr SQLSMALLINT kDiagSsMsgState = -1150;
constexpr SQLSMALLINT kDiagSsSeverity = -1151;
constexpr SQLSMALLINT kDiagSsLine = -1154;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the ODBC wide API must use UTF-16");

SQLWCHAR* Wide(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

std::u16string_view FromWide(const SQLWCHAR* text, size_t length) {
    return {reinterpret_cast<const char16_t*>(text), length};
}


// One diagnostic record: a server message, or an error of the driver or the driver manager.
struct Diagnostic {
    ServerMessage message;
    std::string sqlState;
    bool isError = false;
};

// Reads an integer diagnostic field; nullopt when the driver does not fill it (unixODBC
// reports success for a field it does not know without writing anything).
template <class Integer>
std::optional<int> DiagnosticField(const StatementFunctions& f, SQLSMALLINT handleType, SQLHANDLE handle,
                                   SQLSMALLINT record, SQLSMALLINT field) {
    constexpr Integer kUnset = std::numeric_limits<Integer>::max();
    Integer value = kUnset;
    if (!SQL_SUCCEEDED(f.getDiagField(handleType, handle, record, field, &value, 0, nullptr)) || value == kUnset)
        return std::nullopt;
    return static_cast<int>(value);
}

std::vector<Diagnostic> ReadDiagnostics(const StatementFunctions& f, SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<Diagnostic> diagnostics;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> text(512);
        SQLSMALLINT length = 0;
        SQLRETURN rc = f.getDiagRecW(handleType, handle, record, state, &native, text.data(),
                                     static_cast<SQLSMALLINT>(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
            text.resize(static_cast<size_t>(length) + 1);
            rc = f.getDiagRecW(handleType, handle, record, state, &native, text.data(),
                               static_cast<SQLSMALLINT>(text.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;

        Diagnostic d;
        d.sqlState = Utf16ToUtf8(FromWide(state, 5));
        d.message.number = static_cast<int>(native);
        const size_t textLength = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), text.size() - 1);
        d.message.text = StripDriverPrefixes(Utf16ToUtf8(FromWide(text.data(), textLength)));

        // FreeTDS 1.3 keeps a server message's class in the message-state field and has no
        // severity field; a driver that fills both is read as the fields are named.
        const auto severity = DiagnosticField<SQLINTEGER>(f, handleType, handle, record, kDiagSsSeverity);
        const auto msgState = DiagnosticField<SQLINTEGER>(f, handleType, handle, record, kDiagSsMsgState);
        const auto line = DiagnosticField<SQLUSMALLINT>(f, handleType, handle, record, kDiagSsLine);
        const std::optional<int> serverClass = severity ? severity : msgState;
        if (severity && msgState) d.message.state = *msgState;
        d.message.line = line.value_or(0);
        // Without a class (the driver's own messages), SQLSTATE class 01 marks a warning.
        d.isError = serverClass ? *serverClass > 10 : d.sqlState.rfind("01", 0) != 0;
        d.message.severity = serverClass.value_or(d.isError ? 16 : 0);
        diagnostics.push_back(std::move(d));
    }
    return diagnostics;
}

std::optional<std::string> FirstError(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics)
        if (d.isError) return d.message.text;
    return std::nullopt;
}

// The driver's "communication link failure". Server messages carry other 08 states (FreeTDS
// gives 911 "Could not locate entry in sysdatabases" 08004), which leave the connection usable.
bool IsConnectionFailure(const std::string& sqlState) {
    return sqlState == "08S01";
}

bool DriverKnowsDead(SQLHDBC dbc) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

bool IsTimeout(const std::string& sqlState) {
    return sqlState == "HYT00" || sqlState == "HYT01";
}

// FreeTDS's words for a connection the server closed during the login without a message of its own
// ("Unexpected EOF from the server", "Adaptive Server connection failed").
bool ClosedWithoutWord(const std::vector<Diagnostic>& diagnostics) {
    bool closed = false;
    for (const Diagnostic& d : diagnostics) {
        if (d.message.number == 20017 || d.message.number == 20002) closed = true;
        if (d.message.number > 0 && d.message.number < 20000) return false;  // the server said why
    }
    return closed;
}

// A freetds.conf of the connection's own, for the login that checks the server's certificate: written
// beside nothing else, named by FREETDSCONF while the driver logs in, removed with the variable put back
// as it was. FreeTDS reads it only then.
class CheckedServerConfiguration {
public:
    explicit CheckedServerConfiguration(const SqlServerLogin& login) {
#ifdef _WIN32
        (void)login;
        throw Exception(PlatformText::kCertificateUnchecked.str());
#else
        const std::string section = FreeTdsCheckedSection(login);
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/quenlor-freetds-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) throw Exception(PlatformText::kNoConnectionPrepared.str());
        const bool written = ::write(fd, section.data(), section.size()) == static_cast<ssize_t>(section.size());
        ::close(fd);
        if (!written) {
            ::unlink(path_.c_str());
            throw Exception(PlatformText::kNoConnectionPrepared.str());
        }
        if (const char* before = std::getenv("FREETDSCONF")) before_ = before;
        ::setenv("FREETDSCONF", path_.c_str(), 1);
#endif
    }
    ~CheckedServerConfiguration() {
#ifndef _WIN32
        if (before_) {
            ::setenv("FREETDSCONF", before_->c_str(), 1);
        } else {
            ::unsetenv("FREETDSCONF");
        }
        ::unlink(path_.c_str());
#endif
    }
    CheckedServerConfiguration(const CheckedServerConfiguration&) = delete;
    CheckedServerConfiguration& operator=(const CheckedServerConfiguration&) = delete;

private:
    std::string path_;
    std::optional<std::string> before_;
};

// How long the probe for strict encryption waits for the server's first bytes.
constexpr auto kStrictProbeTimeout = std::chrono::seconds(3);

// A statement handle for one execution, freed with it.
class Statement {
public:
    explicit Statement(SQLHDBC dbc) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_))) {
            const auto diagnostics = ReadDiagnostics(DriverManagerFunctions(), SQL_HANDLE_DBC, dbc);
            throw DatabaseError(FirstError(diagnostics).value_or(PlatformText::kNoCommand.str()));
        }
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT get() const { return handle_; }

private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

std::string ColumnText(const BoundStatement& stmt, SQLUSMALLINT column) {
    std::u16string text;
    SQLWCHAR buffer[1024];
    constexpr size_t kCapacity = sizeof(buffer) / sizeof(SQLWCHAR) - 1;
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = stmt.functions.getData(stmt.handle, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
        if (!SQL_SUCCEEDED(rc) || indicator == SQL_NULL_DATA) break;
        const bool whole = indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) / sizeof(SQLWCHAR) <= kCapacity;
        text.append(FromWide(buffer, whole ? static_cast<size_t>(indicator) / sizeof(SQLWCHAR) : kCapacity));
        if (rc == SQL_SUCCESS) break;
    }
    return Utf16ToUtf8(text);
}

// Reads the rows of the current result set until its end or until stop is set; `fetch` moves to
// the next row.
ResultSet ReadResultSet(const BoundStatement& stmt, SQLSMALLINT columns, const std::function<SQLRETURN()>& fetch,
                        const std::function<void()>& collect, const bool& stop) {
    ResultSet set;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        stmt.functions.describeColW(stmt.handle, c, name, 256, &nameLength, &type, &size, &digits, &nullable);
        set.columns.push_back(Utf16ToUtf8(FromWide(name, std::clamp<SQLSMALLINT>(nameLength, 0, 255))));
    }
    SQLRETURN rc;
    while (!stop && SQL_SUCCEEDED(rc = fetch())) {
        if (rc == SQL_SUCCESS_WITH_INFO) collect();
        if (stop) break;
        std::vector<std::string> row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) row.push_back(ColumnText(stmt, c));
        set.rows.push_back(std::move(row));
    }
    if (!stop && rc == SQL_ERROR) collect();
    return set;
}

}  // namespace

struct OdbcQuery::Handles {
    std::string driverName;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;

    // The statement that runs now, for a cancel from another thread.
    std::mutex runningMutex;
    SQLHSTMT running = SQL_NULL_HSTMT;
    SQLHSTMT cancelled = SQL_NULL_HSTMT;  // the running statement once it has been cancelled
    SQLRETURN(SQL_API* cancel)(SQLHSTMT) = nullptr;
    // While the running statement's thread is inside one of the driver's calls that wait for the
    // server (execution, the next result, the next row). FreeTDS's SQLCancel on a statement that is
    // not executing adds an error and releases the statement's lock without holding it, under the
    // feet of the thread that uses it; between calls it reads the results away itself: a cancel
    // reaches the driver only while this is set, so that it only sends the request.
    bool executing = false;
    std::chrono::steady_clock::time_point waitingSince;  // when the call that waits began
    std::chrono::steady_clock::time_point cancelSent;

    // Sends the cancel when the statement's thread has waited long enough inside the driver and
    // the last one is not recent; called under runningMutex.
    void CancelIfWaiting(SQLHSTMT target) {
        const auto now = std::chrono::steady_clock::now();
        if (!executing || now - waitingSince < kCancelSettle || now - cancelSent < kCancelRepeat) return;
        cancelSent = now;
        cancel(target);
    }
    std::condition_variable runningEnded;
    std::thread cancelRepeater;

    ~Handles() {
        if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

OdbcQuery::OdbcQuery() : OdbcQuery(std::string()) {}

OdbcQuery::OdbcQuery(const std::string& driverName) : handles_(std::make_unique<Handles>()) {
    std::random_device random;
    for (int i = 0; i < 16; ++i) salt_.push_back(static_cast<char>(random()));
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handles_->env)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(handles_->env, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_OV_ODBC3)), 0)))
        throw Exception(kCreationError.str());

    std::vector<std::string> installed;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    SQLWCHAR description[256];
    SQLWCHAR attributes[1024];
    SQLSMALLINT descriptionLength = 0;
    SQLSMALLINT attributesLength = 0;
    while (SQL_SUCCEEDED(SQLDriversW(handles_->env, direction, description, 256, &descriptionLength, attributes, 1024,
                                     &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        installed.push_back(Utf16ToUtf8(FromWide(description, std::clamp<SQLSMALLINT>(descriptionLength, 0, 255))));
    }
    const std::optional<std::string> chosen =
        driverName.empty() ? ChooseSqlServerDriver(installed) : ChooseSqlServerDriver(installed, {driverName});
    if (!chosen) throw Exception(kCreationError.str());
    handles_->driverName = *chosen;
}

OdbcQuery::~OdbcQuery() {
    Disconnect();
    ForgetConnectionString();
}

void OdbcQuery::SetConnectionTimeout(std::chrono::seconds timeout) {
    connectionTimeout_ = timeout;
}

void OdbcQuery::SetCommandTimeout(std::chrono::seconds timeout) {
    commandTimeout_ = timeout;
}

bool OdbcQuery::IsConnected() const {
    return handles_->dbc != SQL_NULL_HDBC && !dead_;
}

void OdbcQuery::SetConnectionString(const std::string& connectionString) {
    const Sha256::Digest digest = DigestOf(connectionString);
    if (digest != connectionDigest_ || dead_) Disconnect();
    connectionDigest_ = digest;
    ForgetConnectionString();
    heldConnectionString_ = connectionString;
}

void OdbcQuery::Open() {
    struct ForgetAtEnd {
        OdbcQuery& query;
        ~ForgetAtEnd() { query.ForgetConnectionString(); }
    } forget{*this};
    if (handles_->dbc != SQL_NULL_HDBC && !dead_ && Answers()) return;
    // Nothing has been sent over a connection that does not answer: a fresh login is safe here.
    Disconnect();
    Connect();
}

void OdbcQuery::ClearLines() {
    lines_.clear();
}

void OdbcQuery::AddLine(const std::string& line) {
    lines_.push_back(line);
}

std::string OdbcQuery::Text() const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\r\n";
    return text;
}

void OdbcQuery::Execute() {
    RunBatch(commandTimeout_);
}

void OdbcQuery::ExecuteWithTimeout(std::optional<std::chrono::milliseconds> timeout) {
    // ODBC counts in whole seconds and takes zero as "no limit", so a limit is rounded up.
    RunBatch(timeout ? std::max(std::chrono::ceil<std::chrono::seconds>(*timeout), std::chrono::seconds(1))
                     : std::chrono::seconds(0));
}

void OdbcQuery::Cancel() {
    const std::lock_guard lock(handles_->runningMutex);
    const SQLHSTMT target = handles_->running;
    if (target == SQL_NULL_HSTMT || target == handles_->cancelled) return;
    handles_->cancelled = target;
    handles_->cancelSent = {};
    handles_->CancelIfWaiting(target);
    // A cancel that comes before the driver has sent the request does nothing, and one is sent only
    // while the statement waits for the server: it is sent, and sent again, while the statement runs.
    Handles* handles = handles_.get();
    handles->cancelRepeater = std::thread([handles, target] {
        std::unique_lock repeaterLock(handles->runningMutex);
        while (!handles->runningEnded.wait_for(repeaterLock, kCancelPoll,
                                               [&] { return handles->running != target; }))
            handles->CancelIfWaiting(target);
    });
}

bool OdbcQuery::ExecuteUnlessStopped(const std::atomic<bool>& stopped) {
    return RunBatch(std::chrono::seconds(0), &stopped);
}

const std::vector<ServerMessage>& OdbcQuery::Messages() const {
    return messages_;
}

const std::vector<ResultSet>& OdbcQuery::ResultSets() const {
    return resultSets_;
}

void OdbcQuery::UseTrustedConnection(bool trusted) {
    trusted_ = trusted;
}

void OdbcQuery::Connect() {
    if (!heldConnectionString_) throw DatabaseError(PlatformText::kNoConnectionString.str());
    struct ForgetAtEnd {
        OdbcQuery& query;
        ~ForgetAtEnd() { query.ForgetConnectionString(); }
    } forget{*this};
    SqlServerLogin login = ReadSqlServerLogin(*heldConnectionString_);
    if (trusted_) {
        login.trusted = true;
        login.user.clear();
        WipeSecret(login.password);
        login.password.clear();
    }
    std::optional<CheckedServerConfiguration> configuration;
    if (IsFreeTdsDriver(handles_->driverName) && !login.trustServerCertificate.value_or(true))
        configuration.emplace(login);
    std::string odbcString = IsFreeTdsDriver(handles_->driverName)
                                 ? BuildFreeTdsConnectionString(login, handles_->driverName)
                                 : BuildMicrosoftConnectionString(login, handles_->driverName);
    WipeSecret(login.password);
    std::u16string wide = Utf8ToUtf16(odbcString);
    WipeSecret(odbcString);

    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, handles_->env, &dbc))) {
        WipeSecret(wide);
        throw DatabaseError(PlatformText::kNoConnectionPrepared.str());
    }
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(connectionTimeout_.count())), 0);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, Wide(wide), static_cast<SQLSMALLINT>(wide.size()), nullptr,
                                          0, nullptr, SQL_DRIVER_NOPROMPT);
    WipeSecret(wide);
    if (!SQL_SUCCEEDED(rc)) {
        const auto diagnostics = ReadDiagnostics(DriverManagerFunctions(), SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        messages_.clear();
        resultSets_.clear();
        for (const Diagnostic& d : diagnostics) messages_.push_back(d.message);
        // A server that closes a plain login may want TLS before any TDS: a probe tells.
        if (IsFreeTdsDriver(handles_->driverName) && ClosedWithoutWord(diagnostics)) {
            if (const auto address = ProbeAddressOf(login.server);
                address && RequiresStrictEncryption(address->first, address->second, kStrictProbeTimeout) == true)
                messages_.push_back({kStrictEncryptionFinding, 0, 16, 0, {}});
        }
        throw DatabaseError(FirstError(diagnostics).value_or(PlatformText::kNotConnected.str()));
    }
    handles_->dbc = dbc;
    dead_ = false;
}

void OdbcQuery::Disconnect() {
    if (handles_->dbc != SQL_NULL_HDBC) {
        SQLDisconnect(handles_->dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, handles_->dbc);
        handles_->dbc = SQL_NULL_HDBC;
    }
    dead_ = false;
}

// One short statement over the kept connection; false when it fails in any way (the driver
// then knows the connection as dead, or the server did not answer in time).
bool OdbcQuery::Answers() {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, handles_->dbc, &stmt))) return false;
    SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(connectionTimeout_.count())), 0);
    std::u16string probe(kProbe);
    SQLRETURN rc = SQLExecDirectW(stmt, Wide(probe), static_cast<SQLINTEGER>(probe.size()));
    bool answered = SQL_SUCCEEDED(rc);
    while (answered && SQL_SUCCEEDED(rc = SQLFetch(stmt))) {
    }
    answered = answered && rc == SQL_NO_DATA;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return answered && !DriverKnowsDead(handles_->dbc);
}

void OdbcQuery::ForgetConnectionString() {
    if (heldConnectionString_) WipeSecret(*heldConnectionString_);
    heldConnectionString_.reset();
}

Sha256::Digest OdbcQuery::DigestOf(const std::string& connectionString) const {
    Sha256 hash;
    hash.Add(salt_);
    hash.Add(connectionString);
    return hash.Finish();
}

bool OdbcQuery::RunBatch(std::chrono::seconds timeout, const std::atomic<bool>* stopped) {
    messages_.clear();
    resultSets_.clear();
    if (dead_) throw DatabaseError(PlatformText::kConnectionLost.str());
    if (handles_->dbc == SQL_NULL_HDBC) Connect();

    std::optional<ServerMessage> firstError;
    bool connectionFailed = false;
    bool timedOut = false;
    bool stop = false;
    {
        Statement allocated(handles_->dbc);
        SQLSetStmtAttr(allocated.get(), SQL_ATTR_NOSCAN,
                       reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_NOSCAN_ON)), 0);
        SQLSetStmtAttr(allocated.get(), SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(timeout.count())), 0);
        const BoundStatement stmt = BindToDriver(handles_->dbc, allocated.get());
        // Published for Cancel until the statement's results are read; freed only after. A stop
        // set before is seen under the same lock as a Cancel that follows it.
        struct Running {
            Handles& handles;
            bool published = false;
            Running(Handles& h, const BoundStatement& s, const std::atomic<bool>* stopped) : handles(h) {
                const std::lock_guard lock(handles.runningMutex);
                if (stopped != nullptr && *stopped) return;
                handles.running = s.handle;
                handles.cancelled = SQL_NULL_HSTMT;
                handles.cancel = s.functions.cancel;
                published = true;
            }
            // A call of the driver that waits for the server, open to a cancel while it runs.
            SQLRETURN Waiting(const std::function<SQLRETURN()>& call) {
                SetExecuting(true);
                const SQLRETURN rc = call();
                SetExecuting(false);
                return rc;
            }
            void SetExecuting(bool executing) {
                const std::lock_guard lock(handles.runningMutex);
                handles.executing = executing;
                handles.waitingSince = std::chrono::steady_clock::now();
            }
            ~Running() {
                {
                    const std::lock_guard lock(handles.runningMutex);
                    handles.running = SQL_NULL_HSTMT;
                    handles.executing = false;
                }
                handles.runningEnded.notify_all();
                if (handles.cancelRepeater.joinable()) handles.cancelRepeater.join();
            }
        } running(*handles_, stmt, stopped);
        if (!running.published) return false;
        const std::function<void()> collect = [&] {
            for (Diagnostic& d : ReadDiagnostics(stmt.functions, SQL_HANDLE_STMT, stmt.handle)) {
                if (d.isError && !firstError) firstError = d.message;
                connectionFailed = connectionFailed || IsConnectionFailure(d.sqlState);
                timedOut = timedOut || IsTimeout(d.sqlState);
                messages_.push_back(std::move(d.message));
            }
            stop = connectionFailed || timedOut;
        };

        std::u16string text = Utf8ToUtf16(Text());
        SQLRETURN rc = running.Waiting(
            [&] { return stmt.functions.execDirectW(stmt.handle, Wide(text), static_cast<SQLINTEGER>(text.size())); });
        const std::function<SQLRETURN()> fetch = [&] { return running.Waiting([&] { return stmt.functions.fetch(stmt.handle); }); };
        // Every result of the batch is read, so that the statements after a failed one run and
        // report too; only a lost connection or a time-out ends the reading early.
        while (true) {
            const size_t before = messages_.size();
            if (rc == SQL_SUCCESS_WITH_INFO || rc == SQL_ERROR) collect();
            if (rc == SQL_ERROR && DriverKnowsDead(handles_->dbc)) connectionFailed = stop = true;
            if (stop) break;
            if (SQL_SUCCEEDED(rc)) {
                SQLSMALLINT columns = 0;
                if (SQL_SUCCEEDED(stmt.functions.numResultCols(stmt.handle, &columns)) && columns > 0)
                    resultSets_.push_back(ReadResultSet(stmt, columns, fetch, collect, stop));
                if (stop) break;
            } else if (rc != SQL_ERROR || messages_.size() == before) {
                break;
            }
            rc = running.Waiting([&] { return stmt.functions.moreResults(stmt.handle); });
        }
    }

    if (connectionFailed || DriverKnowsDead(handles_->dbc)) dead_ = true;
    // A lost connection shows as the driver's own errors ("Unknown error", "Communication link
    // failure"); a server error that came before it is still the one to report.
    if (firstError && (!dead_ || firstError->number != 0)) throw DatabaseError(firstError->text);
    if (dead_) throw DatabaseError(PlatformText::kConnectionLost.str());
    return true;
}

}  // namespace quenlor
