#pragma once

// The stand-in's encryption: how it answers a client's PRELOGIN as real servers do (not at all, the
// login only, the whole session when forced, or TLS before any TDS when strict), its certificate
// (made at start, or read from a file), and one connection's TLS session over memory buffers.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <openssl/ssl.h>

namespace quenlor::testserver {

enum class EncryptionMode { None, Login, Force, Strict };

// "none", "login", "force" or "strict"; none for any other word.
std::optional<EncryptionMode> EncryptionModeNamed(std::string_view name);

struct EncryptionOptions {
    std::optional<EncryptionMode> mode;  // none: the generation's default (none for 2000, login after)
    std::string certificateFile;         // PEM holding the certificate and its private key
    // The subject (CN and DNS name) of the certificate made at start: what a server makes for itself.
    std::string certificateName = "SSL_Self_Signed_Fallback";
    std::string writeCertificate;  // where to write the certificate in use (PEM), for a client to trust
    // Login mode: answer OFF even to a client that asks ON, so that only its login is encrypted: what a
    // machine between client and server that strips encryption would answer.
    bool loginOnlyAlways = false;
};

// PRELOGIN's ENCRYPTION values.
inline constexpr std::uint8_t kEncryptOff = 0;
inline constexpr std::uint8_t kEncryptOn = 1;
inline constexpr std::uint8_t kEncryptNotSupported = 2;
inline constexpr std::uint8_t kEncryptRequired = 3;

// The server's answer to the client's ENCRYPTION value, by the table of [MS-TDS] 2.2.6.5: a server
// without a certificate answers NOT_SUP; one that does not force answers OFF to OFF (the login only)
// and ON to ON or REQ; a forcing one answers REQ.
std::uint8_t EncryptionAnswer(EncryptionMode mode, std::uint8_t client);

// The certificate and key every connection's session uses. Throws std::runtime_error when the
// certificate file cannot be read or a certificate cannot be made.
class TlsContext {
public:
    TlsContext(const EncryptionOptions& options, EncryptionMode mode);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    EncryptionMode Mode() const { return mode_; }
    bool LoginOnlyAlways() const { return loginOnlyAlways_; }
    SSL_CTX* Get() const { return ctx_; }
    std::string CertificatePem() const;

private:
    EncryptionMode mode_;
    bool loginOnlyAlways_;
    SSL_CTX* ctx_ = nullptr;
};

// One connection's TLS, the server's side, over memory buffers: the caller carries the bytes.
class TlsSession {
public:
    explicit TlsSession(const TlsContext& context);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    // The handshake: the client's bytes in, what to send back out. Failed() once it cannot go on.
    std::string Handshake(std::string_view fromClient);
    bool Finished() const { return finished_; }
    bool Failed() const { return failed_; }
    // The protocol the client chose by ALPN, empty when none.
    std::string Alpn() const;

    // Records from the client in; the plain bytes they carry out (empty when a record is incomplete).
    // Failed() when they cannot be read.
    std::string Decrypt(std::string_view fromClient);
    // Plain bytes in; the records that carry them out.
    std::string Encrypt(std::string_view plain);

private:
    std::string Pending();

    SSL* ssl_ = nullptr;
    BIO* in_ = nullptr;
    BIO* out_ = nullptr;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace quenlor::testserver
