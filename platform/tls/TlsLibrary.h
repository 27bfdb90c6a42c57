#pragma once
// libssl and libcrypto, loaded at the first TLS context (or the first
// password sealed or opened) rather than linked: a program that shows
// file: and http pages only never maps them (1.7 MB resident, most of it
// the relocations of libcrypto).
//
// Calls go through TlsLibrary_Get()->name(...). The library's macros that
// stand for one call of a listed function (SSL_CTX_set_mode, BIO_reset,
// SSL_set_app_data, ...) expand to a call through the table as well.
//
// Any thread; the first call loads, the others wait for it.

#include <string>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/library/SystemLibrary.h"

#define TREVANE_SSL_FUNCTIONS(F)                                                                                 \
  F(SSL_CIPHER_get_name) F(SSL_CTX_ctrl) F(SSL_CTX_free) F(SSL_CTX_get_cert_store) F(SSL_CTX_get_ex_data)      \
  F(SSL_CTX_new) F(SSL_CTX_sess_set_new_cb) F(SSL_CTX_set_default_verify_paths) F(SSL_CTX_set_ex_data)         \
  F(SSL_CTX_set_options) F(SSL_CTX_set_verify) F(SSL_SESSION_free) F(SSL_SESSION_get0_cipher)                  \
  F(SSL_SESSION_get_protocol_version) F(SSL_SESSION_get_time) F(SSL_SESSION_get_timeout) F(SSL_SESSION_up_ref) \
  F(SSL_ctrl) F(SSL_do_handshake) F(SSL_free) F(SSL_get0_param) F(SSL_get0_peer_certificate)                   \
  F(SSL_get_SSL_CTX) F(SSL_get_current_cipher) F(SSL_get_error) F(SSL_get_ex_data) F(SSL_get_verify_result)    \
  F(SSL_get_version) F(SSL_new) F(SSL_pending) F(SSL_read_ex) F(SSL_session_reused) F(SSL_set_bio)             \
  F(SSL_set_connect_state) F(SSL_set_ex_data) F(SSL_set_session) F(SSL_shutdown) F(SSL_write_ex)               \
  F(TLS_client_method)

#define TREVANE_CRYPTO_FUNCTIONS(F)                                                                              \
  F(ASN1_TIME_print) F(BIO_clear_flags) F(BIO_ctrl) F(BIO_free) F(BIO_get_data) F(BIO_get_new_index)           \
  F(BIO_meth_new) F(BIO_meth_set_create) F(BIO_meth_set_ctrl) F(BIO_meth_set_destroy) F(BIO_meth_set_read_ex)  \
  F(BIO_meth_set_write_ex) F(BIO_new) F(BIO_new_file) F(BIO_new_mem_buf) F(BIO_s_mem) F(BIO_set_data)          \
  F(BIO_set_flags) F(BIO_set_init) F(ERR_clear_error) F(ERR_error_string_n) F(ERR_get_error) F(ERR_peek_error) \
  F(ERR_reason_error_string) F(EVP_CIPHER_CTX_ctrl) F(EVP_CIPHER_CTX_free) F(EVP_CIPHER_CTX_new)               \
  F(EVP_DecryptFinal_ex) F(EVP_DecryptInit_ex) F(EVP_DecryptUpdate) F(EVP_EncryptFinal_ex)                     \
  F(EVP_EncryptInit_ex) F(EVP_EncryptUpdate) F(EVP_aes_256_gcm) F(EVP_sha256) F(OPENSSL_init_crypto)           \
  F(OPENSSL_thread_stop) F(PEM_read_bio_X509) F(RAND_bytes) F(X509_NAME_print_ex) F(X509_STORE_add_cert)       \
  F(X509_VERIFY_PARAM_set1_host) F(X509_VERIFY_PARAM_set1_ip_asc) F(X509_VERIFY_PARAM_set_hostflags)           \
  F(X509_cmp) F(X509_digest) F(X509_free) F(X509_get0_notAfter) F(X509_get0_notBefore)                         \
  F(X509_get_issuer_name) F(X509_get_subject_name) F(X509_up_ref) F(X509_verify_cert_error_string)             \
  F(d2i_X509) F(d2i_X509_bio)

struct TlsLibrary {
  TREVANE_SSL_FUNCTIONS(SYSTEMLIBRARY_MEMBER)
  TREVANE_CRYPTO_FUNCTIONS(SYSTEMLIBRARY_MEMBER)
};

// The shared objects TlsLibrary_Get loads.
constexpr const char *TLS_SSL_FILE = "libssl.so.3";
constexpr const char *TLS_CRYPTO_FILE = "libcrypto.so.3";

// Loads both libraries on the first call; NULL when either is missing or
// lacks a function (the reason went to standard error, once). The
// libraries stay loaded.
const TlsLibrary *TlsLibrary_Get();

// The table if a call of TlsLibrary_Get has loaded it, else NULL; never loads.
const TlsLibrary *TlsLibrary_IfLoaded();

// Fills lib from the given files (RTLD_LOCAL, so a second pair can be
// tried); false with the reason in error when a file cannot be loaded or
// lacks a function. What TlsLibrary_Get does with TLS_SSL_FILE and
// TLS_CRYPTO_FILE.
bool TlsLibrary_Load(const char *sslFile, const char *cryptoFile, TlsLibrary &lib, std::string &error);
