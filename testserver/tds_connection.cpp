#include "testserver/tds_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <variant>

#include "testserver/sql_parser.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

constexpr std::size_t kMaxPacket = 65535;
constexpr std::size_t kMaxMessage = 64 * 1024 * 1024;
constexpr std::chrono::milliseconds kPollSlice{100};

}  // namespace

TdsConnection::TdsConnection(int fd, int number, ServerContext& context)
    : fd_(fd), number_(number), context_(context), identity_(tds::IdentityOf(context.catalogue.ProductVersion())) {}

bool TdsConnection::ReadExactly(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd_, buffer + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TdsConnection::ReadMessage(std::uint8_t& type, std::string& payload, bool& ignored) {
    payload.clear();
    ignored = false;
    for (;;) {
        unsigned char header[tds::kHeaderSize];
        if (!ReadExactly(reinterpret_cast<char*>(header), sizeof header)) return false;
        const std::size_t length = (static_cast<std::size_t>(header[2]) << 8) | header[3];
        if (length < tds::kHeaderSize || length > kMaxPacket) return false;
        type = header[0];
        const std::size_t start = payload.size();
        if (start + length > kMaxMessage) return false;
        payload.resize(start + length - tds::kHeaderSize);
        if (!ReadExactly(payload.data() + start, length - tds::kHeaderSize)) return false;
        if ((header[1] & tds::kEndOfMessage) != 0) {
            ignored = (header[1] & tds::kIgnoreMessage) != 0;
            return true;
        }
    }
}

bool TdsConnection::Send(std::uint8_t type, const std::string& payload) {
    const std::uint16_t spid = static_cast<std::uint16_t>(50 + number_ % 30000);
    const std::string packets = tds::Packets(type, payload, packetSize_, spid);
    std::size_t sent = 0;
    while (sent < packets.size()) {
        const ssize_t n = ::send(fd_, packets.data() + sent, packets.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool TdsConnection::SendStatusOnly(std::uint16_t status) {
    tds::TokenWriter writer(tdsVersion_);
    writer.Done(status);
    return Send(tds::kTabularResult, writer.Bytes());
}

void TdsConnection::Serve() {
    context_.catalogue.CountConnection();
    context_.state.Write(context_.catalogue);
    std::uint8_t type = 0;
    std::string payload;
    bool ignored = false;
    while (!context_.stopping && ReadMessage(type, payload, ignored)) {
        bool keepOpen = true;
        if (ignored && loggedIn_) {
            keepOpen = SendStatusOnly(tds::kDoneError);  // the request was dropped, as the client asked
        } else if (type == tds::kPrelogin && !loggedIn_) {
            keepOpen = Send(tds::kTabularResult, tds::PreloginResponse(identity_));
        } else if (type == tds::kLogin7 && !loggedIn_) {
            keepOpen = HandleLogin(payload);
        } else if (!loggedIn_) {
            keepOpen = false;
        } else if (type == tds::kSqlBatch) {
            keepOpen = HandleBatch(payload);
        } else if (type == tds::kAttention) {
            keepOpen = SendStatusOnly(tds::kDoneAttention);
        } else if (type == tds::kTransactionManager) {
            keepOpen = SendStatusOnly(0);
        } else {
            tds::TokenWriter writer(tdsVersion_);
            writer.Message(MakeMessage(msg::kNotSupported, {"This request type"}), context_.serverName);
            writer.Done(tds::kDoneError);
            keepOpen = Send(tds::kTabularResult, writer.Bytes());
        }
        if (!keepOpen) break;
    }
    ::shutdown(fd_, SHUT_RDWR);
}

bool TdsConnection::HandleLogin(const std::string& payload) {
    const std::optional<tds::Login> login = tds::ParseLogin7(payload);
    if (!login) return false;
    tdsVersion_ = tds::NegotiatedTdsVersion(login->tdsVersion, identity_.highestTds);
    if (login->packetSize >= 512 && login->packetSize <= 32767) packetSize_ = login->packetSize;

    const Credentials& expected = context_.credentials;
    const bool accepted = !context_.faults.Options().refuseLogins &&
                          EqualIgnoringCase(login->userName, expected.login) && login->password == expected.password;
    context_.catalogue.CountLogin(accepted);
    context_.log.Event(number_, "login '" + login->userName + "' " + (accepted ? "accepted" : "refused"));
    context_.state.Write(context_.catalogue);

    tds::TokenWriter writer(tdsVersion_);
    if (!accepted) {
        writer.Message(MakeMessage(msg::kLoginFailed, {login->userName}), context_.serverName);
        writer.Done(tds::kDoneError);
        Send(tds::kTabularResult, writer.Bytes());
        return false;
    }
    if (!login->database.empty()) {
        // The database named in the login becomes the connection's first one, as with USE.
        Statement use;
        use.body = UseStatement{login->database};
        const StatementOutcome outcome = context_.catalogue.Execute(use, session_);
        if (outcome.failed) {
            writer.Message(MakeMessage(msg::kLoginDatabase, {login->database}), context_.serverName);
            writer.Done(tds::kDoneError);
            Send(tds::kTabularResult, writer.Bytes());
            return false;
        }
    }
    writer.EnvChange(tds::kEnvDatabase, session_.database, "master");
    writer.Message(MakeMessage(msg::kChangedDatabase, {session_.database}), context_.serverName);
    writer.ServerCollation();
    writer.EnvChange(tds::kEnvLanguage, "us_english", "");
    writer.Message(MakeMessage(msg::kChangedLanguage), context_.serverName);
    writer.LoginAck(identity_);
    writer.EnvChange(tds::kEnvPacketSize, std::to_string(packetSize_), std::to_string(packetSize_));
    writer.Done(0);
    loggedIn_ = true;
    return Send(tds::kTabularResult, writer.Bytes());
}

TdsConnection::Wait TdsConnection::WaitForAttention(std::chrono::milliseconds delay) {
    const auto deadline = std::chrono::steady_clock::now() + delay;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return Wait::Elapsed;
        if (context_.stopping) return Wait::Lost;
        const auto slice =
            std::min(kPollSlice, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                     std::chrono::milliseconds(1));
        pollfd entry{fd_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(slice.count()));
        if (ready <= 0) continue;
        std::uint8_t type = 0;
        std::string payload;
        bool ignored = false;
        if (!ReadMessage(type, payload, ignored)) return Wait::Lost;
        if (type == tds::kAttention) return Wait::Cancelled;
    }
}

void TdsConnection::WriteOutcome(tds::TokenWriter& writer, const Statement& statement,
                                 const StatementOutcome& outcome, bool last, const std::string& previousDatabase) {
    // A procedure that ran names itself in its messages and ends with its return status and DONEPROC;
    // one that does not exist never ran.
    const auto* procedure = std::get_if<ProcedureCall>(&statement.body);
    const bool procedureRan =
        procedure != nullptr &&
        std::none_of(outcome.messages.begin(), outcome.messages.end(),
                     [](const ServerMessage& message) { return message.number == msg::kUnknownProcedure; });
    if (outcome.newDatabase) writer.EnvChange(tds::kEnvDatabase, *outcome.newDatabase, previousDatabase);
    for (const ServerMessage& message : outcome.messages) {
        writer.Message(message, context_.serverName, procedureRan ? procedure->procedure : std::string());
    }
    if (outcome.results) writer.Results(*outcome.results);
    std::uint16_t status = last ? 0 : tds::kDoneMore;
    if (outcome.failed) status |= tds::kDoneError;
    if (std::any_of(outcome.messages.begin(), outcome.messages.end(),
                    [](const ServerMessage& message) { return message.EndsConnection(); })) {
        status |= tds::kDoneServerError;
    }
    if (procedureRan) {
        if (outcome.rowCount) {
            writer.Done(tds::kDoneMore | tds::kDoneCount, *outcome.rowCount, tds::kTokenDoneInProc);
        }
        writer.ReturnStatus(outcome.failed ? 1 : 0);
        writer.Done(status, 0, tds::kTokenDoneProc);
        return;
    }
    if (outcome.rowCount) status |= tds::kDoneCount;
    writer.Done(status, outcome.rowCount.value_or(0));
}

bool TdsConnection::HandleBatch(const std::string& payload) {
    const std::string text = tds::SqlBatchText(payload);
    ++batches_;
    context_.log.Batch(number_, batches_, text);

    tds::TokenWriter writer(tdsVersion_);
    bool cancelled = false;
    bool endsConnection = false;  // an error of severity 20 or more: the server closes the connection
    try {
        const std::vector<Statement> statements = ParseBatch(text, context_.catalogue.ServerGeneration(),
                                                               MajorVersion(context_.catalogue.ProductVersion()));
        context_.catalogue.CheckBatch(statements);
        if (statements.empty()) writer.Done(0);
        for (std::size_t i = 0; i < statements.size(); ++i) {
            const Statement& statement = statements[i];
            const auto delay = context_.faults.DelayFor(statement.text);
            if (delay.count() > 0) {
                const Wait wait = WaitForAttention(delay);
                if (wait == Wait::Lost) return false;
                if (wait == Wait::Cancelled) {
                    cancelled = true;
                    break;
                }
            }
            const std::string previousDatabase = session_.database;
            StatementOutcome outcome;
            if (const std::optional<int> error = context_.faults.FailureFor(statement.text)) {
                ServerMessage message = MakeMessage(*error);
                message.line = statement.line;
                outcome.messages.push_back(std::move(message));
                outcome.failed = true;
            } else {
                outcome = context_.catalogue.Execute(statement, session_);
            }
            endsConnection = std::any_of(outcome.messages.begin(), outcome.messages.end(),
                                         [](const ServerMessage& message) { return message.EndsConnection(); });
            // Such an error ends the batch: its reply is the last thing the client receives.
            const bool endsBatch = endsConnection || outcome.endsBatch;
            WriteOutcome(writer, statement, outcome, endsBatch || i + 1 == statements.size(), previousDatabase);
            if (endsBatch) break;
        }
    } catch (const BatchCompileError& error) {
        writer.Clear();
        writer.Message(error.Message(), context_.serverName);
        writer.Done(tds::kDoneError);
    }
    context_.state.Write(context_.catalogue);
    if (cancelled) {
        // The reply cut short ends with a final DONE after the statements that ran; the acknowledgement
        // follows as a message of its own.
        context_.log.Event(number_, "batch " + std::to_string(batches_) + " cancelled by the client");
        writer.Done(0);
        if (!Send(tds::kTabularResult, writer.Bytes()) || !SendStatusOnly(tds::kDoneAttention)) return false;
    } else if (!Send(tds::kTabularResult, writer.Bytes())) {
        return false;
    }
    if (endsConnection) {
        context_.log.Event(number_, "connection closed after an error of severity 20 or more");
        return false;
    }
    const int closeAfter = context_.faults.Options().closeAfterBatches;
    return closeAfter == 0 || batches_ < closeAfter;
}

}  // namespace quenlor::testserver
