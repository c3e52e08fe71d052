#include "testserver/tds_connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <variant>

#include "testserver/sql_parser.h"
#include "testserver/text_encoding.h"

namespace quenlor::testserver {

namespace {

constexpr std::size_t kMaxPacket = 65535;
// Bounds the memory a client can claim by sending packet after packet without the end-of-message
// bit.
constexpr std::size_t kMaxMessage = 64 * 1024 * 1024;
// The longest single poll in WaitForAttention, so a stop request is noticed within about this time
// during a delay.
constexpr std::chrono::milliseconds kPollSlice{100};

}  // namespace

TdsConnection::TdsConnection(int fd, int number, ServerContext& context)
    : fd_(fd), number_(number), context_(context), identity_(tds::IdentityOf(context.catalogue.ProductVersion())) {}

bool TdsConnection::ReadRaw(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd_, buffer + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TdsConnection::ReadExactly(char* buffer, std::size_t size) {
    if (!tlsReads_) return ReadRaw(buffer, size);
    // Whole records are read, so that nothing after the last one is taken from the connection.
    while (plainIn_.size() < size) {
        char header[5];
        if (!ReadRaw(header, sizeof header)) return false;
        const std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(header[3])) << 8) |
                                   static_cast<unsigned char>(header[4]);
        std::string record(header, sizeof header);
        record.resize(sizeof header + length);
        if (!ReadRaw(record.data() + sizeof header, length)) return false;
        plainIn_ += tls_->Decrypt(record);
        if (tls_->Failed()) return false;
    }
    std::copy_n(plainIn_.data(), size, buffer);
    plainIn_.erase(0, size);
    return true;
}

// Joins the payloads of successive packets until one carries the end-of-message bit. After a false
// return the output arguments may be partly filled and must not be used.
bool TdsConnection::ReadMessage(std::uint8_t& type, std::string& payload, bool& ignored) {
    payload.clear();
    ignored = false;
    for (;;) {
        unsigned char header[tds::kHeaderSize];
        if (!ReadExactly(reinterpret_cast<char*>(header), sizeof header)) return false;
        // The length is big-endian and includes the header: bytes 01 00 mean 256, of which 248 are
        // payload.
        const std::size_t length = (static_cast<std::size_t>(header[2]) << 8) | header[3];
        // A length below the header size would wrap around in the unsigned subtractions below.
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

bool TdsConnection::SendRaw(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool TdsConnection::Send(std::uint8_t type, const std::string& payload) {
    const std::uint16_t spid = static_cast<std::uint16_t>(50 + number_ % 30000);
    const std::string packets = tds::Packets(type, payload, packetSize_, spid);
    if (!tlsWrites_) return SendRaw(packets);
    const std::string records = tls_->Encrypt(packets);
    return !tls_->Failed() && SendRaw(records);
}

bool TdsConnection::HandlePrelogin(const std::string& payload) {
    const std::uint8_t client = tds::PreloginEncryption(payload).value_or(kEncryptNotSupported);
    if (!context_.tls || tlsReads_) {
        // No certificate, or TLS already agreed before any TDS (strict): nothing to negotiate.
        return Send(tds::kTabularResult, tds::PreloginResponse(identity_, context_.tls ? kEncryptOff : kEncryptNotSupported));
    }
    std::uint8_t answer = EncryptionAnswer(context_.tls->Mode(), client);
    if (answer == kEncryptOn && context_.tls->Mode() == EncryptionMode::Login && context_.tls->LoginOnlyAlways())
        answer = kEncryptOff;
    if (!Send(tds::kTabularResult, tds::PreloginResponse(identity_, answer))) return false;
    // A client that cannot encrypt meets a server that insists: the server ends the connection.
    if (client == kEncryptNotSupported && answer == kEncryptRequired) {
        context_.log.Event(number_, "login refused: the client cannot encrypt and the server forces encryption");
        return false;
    }
    if (client == kEncryptNotSupported || answer == kEncryptNotSupported) return true;
    // The handshake travels inside PRELOGIN messages both ways.
    tls_ = std::make_unique<TlsSession>(*context_.tls);
    while (!tls_->Finished()) {
        std::uint8_t type = 0;
        std::string handshake;
        bool ignored = false;
        if (!ReadMessage(type, handshake, ignored) || type != tds::kPrelogin) return false;
        const std::string reply = tls_->Handshake(handshake);
        if (!reply.empty() && !Send(tds::kPrelogin, reply)) return false;
        if (tls_->Failed()) {
            context_.log.Event(number_, "TLS handshake failed");
            return false;
        }
    }
    loginOnly_ = answer == kEncryptOff;
    encrypted_ = !loginOnly_;
    tlsReads_ = true;
    tlsWrites_ = encrypted_;
    context_.log.Event(number_, encrypted_ ? "encryption: the whole session" : "encryption: the login only");
    return true;
}

bool TdsConnection::StrictHandshake() {
    char first = 0;
    const ssize_t peeked = ::recv(fd_, &first, 1, MSG_PEEK);
    // A client that begins with a TDS packet instead of a TLS handshake record is not served.
    if (peeked != 1 || first != 0x16) {
        context_.log.Event(number_, "connection refused: strict encryption, and the client did not begin with TLS");
        return false;
    }
    tls_ = std::make_unique<TlsSession>(*context_.tls);
    while (!tls_->Finished()) {
        char header[5];
        if (!ReadRaw(header, sizeof header)) return false;
        const std::size_t length = (static_cast<std::size_t>(static_cast<unsigned char>(header[3])) << 8) |
                                   static_cast<unsigned char>(header[4]);
        std::string record(header, sizeof header);
        record.resize(sizeof header + length);
        if (!ReadRaw(record.data() + sizeof header, length)) return false;
        const std::string reply = tls_->Handshake(record);
        if (!reply.empty() && !SendRaw(reply)) return false;
        if (tls_->Failed()) {
            context_.log.Event(number_, "TLS handshake failed");
            return false;
        }
    }
    tlsReads_ = tlsWrites_ = encrypted_ = true;
    context_.log.Event(number_, "encryption: strict, TLS before TDS (" + tls_->Alpn() + ")");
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
    const LoginBehaviour& behaviour = context_.credentials.behaviour;
    if (behaviour.noAnswer) {
        // Accepted, never answered: the client's time-out is all that ends it.
        while (!context_.stopping) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(kPollSlice.count())) > 0) {
                char buffer[4096];
                if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) break;
            }
        }
        ::shutdown(fd_, SHUT_RDWR);
        return;
    }
    if (context_.tls && context_.tls->Mode() == EncryptionMode::Strict && !StrictHandshake()) {
        ::shutdown(fd_, SHUT_RDWR);
        return;
    }
    std::uint8_t type = 0;
    std::string payload;
    bool ignored = false;
    while (!context_.stopping && ReadMessage(type, payload, ignored)) {
        bool keepOpen = true;
        if (ignored && loggedIn_) {
            keepOpen = SendStatusOnly(tds::kDoneError);  // the request was dropped, as the client asked
        } else if (type == tds::kPrelogin && !loggedIn_) {
            keepOpen = HandlePrelogin(payload);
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
    if (loginOnly_) {
        // Only the login came encrypted: the rest of the session is plain both ways.
        tlsReads_ = false;
        plainIn_.clear();
    }
    if (!login) return false;
    const LoginBehaviour& behaviour = context_.credentials.behaviour;
    if (behaviour.lowestTds != 0 && login->tdsVersion < behaviour.lowestTds) {
        context_.log.Event(number_, "login refused: protocol level below the lowest the server speaks");
        return false;
    }
    tdsVersion_ = tds::NegotiatedTdsVersion(login->tdsVersion, identity_.highestTds);
    if (login->packetSize >= 512 && login->packetSize <= 32767) packetSize_ = login->packetSize;

    const Credentials& expected = context_.credentials;
    bool accepted = !context_.faults.Options().refuseLogins &&
                          EqualIgnoringCase(login->userName, expected.login) && login->password == expected.password;
    std::vector<ServerMessage> refusal;
    if (accepted) refusal = LoginRefusalMessages(behaviour, login->userName);
    if (!refusal.empty()) accepted = false;
    context_.catalogue.CountLogin(accepted);
    context_.log.Event(number_, "login '" + login->userName + "' " + (accepted ? "accepted" : "refused"));
    context_.state.Write(context_.catalogue);

    tds::TokenWriter writer(tdsVersion_);
    if (!accepted) {
        if (refusal.empty()) refusal.push_back(MakeMessage(msg::kLoginFailed, {login->userName}));
        for (const ServerMessage& message : refusal) writer.Message(message, context_.serverName);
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
    loginName_ = login->userName;
    return Send(tds::kTabularResult, writer.Bytes());
}

// Sits out the delay while watching the socket, so that the client can cancel. Any message other
// than an attention that arrives meanwhile is read and dropped, and the wait goes on.
TdsConnection::Wait TdsConnection::WaitForAttention(std::chrono::milliseconds delay) {
    const auto deadline = std::chrono::steady_clock::now() + delay;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return Wait::Elapsed;
        if (context_.stopping) return Wait::Lost;
        // The cast drops fractions of a millisecond, so with 0.4 ms left it gives 0 and poll would
        // spin; the extra millisecond makes that 1. With 250 ms left the slice is 100.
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

// Writes one statement's tokens in the order clients read them: database change, messages, rows,
// then the closing DONE. previousDatabase has to be the name from before the statement ran.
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
    // kDoneMore tells the client to keep reading; leaving it out on the last statement is what
    // ends the reply.
    std::uint16_t status = last ? 0 : tds::kDoneMore;
    if (outcome.failed) status |= tds::kDoneError;
    if (std::any_of(outcome.messages.begin(), outcome.messages.end(),
                    [](const ServerMessage& message) { return message.EndsConnection(); })) {
        status |= tds::kDoneServerError;
    }
    if (procedureRan) {
        // The row count goes in a DONEINPROC of its own, which has kDoneMore even for the last
        // statement because DONEPROC still follows.
        if (outcome.rowCount) {
            writer.Done(tds::kDoneMore | tds::kDoneCount, *outcome.rowCount, tds::kTokenDoneInProc);
        }
        writer.ReturnStatus(outcome.failed ? 1 : 0);
        writer.Done(status, 0, tds::kTokenDoneProc);
        return;
    }
    // The flag marks the count as meaningful, so a statement that touched 0 rows differs from one
    // without a count.
    if (outcome.rowCount) status |= tds::kDoneCount;
    writer.Done(status, outcome.rowCount.value_or(0));
}

std::optional<StatementOutcome> TdsConnection::ConnectionAnswer(const Statement& statement) const {
    const LoginRights rights = context_.credentials.behaviour.rights;
    if (std::optional<ServerMessage> refused = RightsRefusal(statement, rights, loginName_)) {
        StatementOutcome outcome;
        outcome.messages.push_back(std::move(*refused));
        outcome.failed = true;
        return outcome;
    }
    if (const auto* select = std::get_if<SelectCatalogue>(&statement.body);
        select && select->from.table == CatalogueTable::ConnectionsView) {
        // sys.dm_exec_connections: encrypt_option is TRUE when the whole session is encrypted.
        ResultSet results;
        results.rows.emplace_back();
        for (const std::string& column : select->columns) {
            const bool id = column == "SESSION_ID";
            std::string name = id ? "session_id" : "encrypt_option";
            results.columns.push_back({name, id, id ? 4 : 80});
            results.rows.front().push_back(id ? Literal{std::int64_t{50 + number_ % 30000}}
                                              : Literal{std::string(encrypted_ ? "TRUE" : "FALSE")});
        }
        StatementOutcome outcome;
        outcome.results = std::move(results);
        outcome.rowCount = 1;
        return outcome;
    }
    const auto* values = std::get_if<SelectValues>(&statement.body);
    if (values == nullptr) return std::nullopt;
    const auto own = [](const ValueExpression& value) {
        return value.kind == ValueExpression::Kind::ServerRole || value.kind == ValueExpression::Kind::ServerPermission;
    };
    if (std::none_of(values->values.begin(), values->values.end(), own)) return std::nullopt;
    ResultSet results;
    results.rows.emplace_back();
    for (const ValueExpression& value : values->values) {
        Literal answer = std::monostate{};
        if (value.kind == ValueExpression::Kind::Constant) answer = value.constant;
        if (value.kind == ValueExpression::Kind::ServerRole) {
            // IS_SRVROLEMEMBER: NULL for a role that does not exist.
            static const char* const kRoles[] = {"sysadmin",    "serveradmin", "setupadmin", "securityadmin",
                                                 "processadmin", "dbcreator",   "diskadmin",  "bulkadmin", "public"};
            const bool known = std::any_of(std::begin(kRoles), std::end(kRoles),
                                           [&](const char* role) { return EqualIgnoringCase(role, value.name); });
            if (known) answer = std::int64_t{HoldsServerRole(rights, value.name) ? 1 : 0};
        }
        if (value.kind == ValueExpression::Kind::ServerPermission)
            answer = std::int64_t{HoldsServerPermission(rights, value.name) ? 1 : 0};
        const bool integer = std::holds_alternative<std::int64_t>(answer) || own(value);
        results.columns.push_back({"", integer, 256, integer});
        results.rows.front().push_back(std::move(answer));
    }
    StatementOutcome outcome;
    outcome.results = std::move(results);
    outcome.rowCount = 1;
    return outcome;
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
            } else if (std::optional<StatementOutcome> own = ConnectionAnswer(statement)) {
                outcome = std::move(*own);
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
