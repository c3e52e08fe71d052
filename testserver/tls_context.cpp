// The stand-in's TLS with OpenSSL: the answer to a client's ENCRYPTION, its certificate, and a
// connection's session over memory buffers.

#include "testserver/tls_context.h"

#include <arpa/inet.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace quenlor::testserver {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    const unsigned long code = ERR_get_error();
    char reason[256] = {};
    if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
    throw std::runtime_error(what + (code != 0 ? std::string(": ") + reason : std::string()));
}

bool IsIpAddress(const std::string& name) {
    unsigned char address[16];
    return inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
}

// A self-signed certificate for `name`, valid from an hour ago for a year, as a server makes when it
// is given none; its key is the context's.
void UseNewCertificate(SSL_CTX* ctx, const std::string& name) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr) Fail("cannot make a key");
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 365L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, subject);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
    const std::string alternative = (IsIpAddress(name) ? "IP:" : "DNS:") + name;
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, alternative},
                                     std::pair{NID_ext_key_usage, std::string("serverAuth")}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
        if (extension == nullptr) Fail("cannot name the certificate");
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    const bool made = X509_sign(certificate, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, certificate) == 1 &&
                      SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!made) Fail("cannot make a certificate");
}

}  // namespace

std::optional<EncryptionMode> EncryptionModeNamed(std::string_view name) {
    if (name == "none") return EncryptionMode::None;
    if (name == "login") return EncryptionMode::Login;
    if (name == "force") return EncryptionMode::Force;
    if (name == "strict") return EncryptionMode::Strict;
    return std::nullopt;
}

std::uint8_t EncryptionAnswer(EncryptionMode mode, std::uint8_t client) {
    const bool clientCan = client != kEncryptNotSupported;
    switch (mode) {
    case EncryptionMode::None: return kEncryptNotSupported;
    case EncryptionMode::Login:
        if (!clientCan) return kEncryptNotSupported;
        return client == kEncryptOff ? kEncryptOff : kEncryptOn;
    case EncryptionMode::Force:
    case EncryptionMode::Strict:
        return client == kEncryptOn || client == kEncryptRequired ? kEncryptOn : kEncryptRequired;
    }
    return kEncryptNotSupported;
}

TlsContext::TlsContext(const EncryptionOptions& options, EncryptionMode mode)
    : mode_(mode), loginOnlyAlways_(options.loginOnlyAlways) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (ctx_ == nullptr) Fail("cannot prepare TLS");
    // Servers before 2022 speak TLS 1.2 inside PRELOGIN; TLS 1.3 comes with strict encryption.
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    if (mode != EncryptionMode::Strict) SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);
    // No session tickets: after a login-only handshake nothing more may follow on the connection.
    SSL_CTX_set_options(ctx_, SSL_OP_NO_TICKET);
    SSL_CTX_set_num_tickets(ctx_, 0);
    if (!options.certificateFile.empty()) {
        if (SSL_CTX_use_certificate_chain_file(ctx_, options.certificateFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, options.certificateFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(ctx_) != 1) {
            SSL_CTX_free(ctx_);
            Fail("--certificate: '" + options.certificateFile + "' does not hold a certificate and its key");
        }
    } else {
        try {
            UseNewCertificate(ctx_, options.certificateName);
        } catch (...) {
            SSL_CTX_free(ctx_);
            throw;
        }
    }
    if (mode == EncryptionMode::Strict) {
        // TDS 8.0: the client names "tds/8.0" by ALPN; a client naming other protocols only is refused.
        SSL_CTX_set_alpn_select_cb(
            ctx_,
            [](SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in, unsigned int inLength,
               void*) {
                static const unsigned char kTds80[] = {7, 't', 'd', 's', '/', '8', '.', '0'};
                unsigned char* chosen = nullptr;
                if (SSL_select_next_proto(&chosen, outLength, kTds80, sizeof kTds80, in, inLength) !=
                    OPENSSL_NPN_NEGOTIATED)
                    return SSL_TLSEXT_ERR_ALERT_FATAL;
                *out = chosen;
                return SSL_TLSEXT_ERR_OK;
            },
            nullptr);
    }
}

TlsContext::~TlsContext() {
    SSL_CTX_free(ctx_);
}

std::string TlsContext::CertificatePem() const {
    X509* certificate = SSL_CTX_get0_certificate(ctx_);
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, certificate);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(out);
    return pem;
}

TlsSession::TlsSession(const TlsContext& context) : ssl_(SSL_new(context.Get())) {
    if (ssl_ == nullptr) Fail("cannot start TLS");
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    BIO_set_mem_eof_return(in_, -1);
    SSL_set_bio(ssl_, in_, out_);  // the session owns both
    SSL_set_accept_state(ssl_);
}

TlsSession::~TlsSession() {
    SSL_free(ssl_);
}

std::string TlsSession::Pending() {
    std::string out;
    char buffer[16384];
    for (int n; (n = BIO_read(out_, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

std::string TlsSession::Handshake(std::string_view fromClient) {
    if (!fromClient.empty()) BIO_write(in_, fromClient.data(), static_cast<int>(fromClient.size()));
    const int result = SSL_do_handshake(ssl_);
    if (result == 1) {
        finished_ = true;
    } else {
        const int error = SSL_get_error(ssl_, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) failed_ = true;
    }
    ERR_clear_error();
    return Pending();
}

std::string TlsSession::Alpn() const {
    const unsigned char* protocol = nullptr;
    unsigned int length = 0;
    SSL_get0_alpn_selected(ssl_, &protocol, &length);
    return protocol == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(protocol), length);
}

std::string TlsSession::Decrypt(std::string_view fromClient) {
    if (!fromClient.empty()) BIO_write(in_, fromClient.data(), static_cast<int>(fromClient.size()));
    std::string plain;
    char buffer[16384];
    for (;;) {
        const int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n > 0) {
            plain.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        const int error = SSL_get_error(ssl_, n);
        if (error != SSL_ERROR_WANT_READ) failed_ = true;
        break;
    }
    ERR_clear_error();
    return plain;
}

std::string TlsSession::Encrypt(std::string_view plain) {
    if (!plain.empty() && SSL_write(ssl_, plain.data(), static_cast<int>(plain.size())) <= 0) failed_ = true;
    ERR_clear_error();
    return Pending();
}

}  // namespace quenlor::testserver
