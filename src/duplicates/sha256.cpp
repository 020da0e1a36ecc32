/*
 * Wraps one libcrypto EVP digest context per Sha256 object, set up for SHA-256 with an algorithm
 * handle fetched once per process, and frees it on destruction or move-assignment. peek()
 * finalises a copy held in a per-thread scratch context, so the owned state carries on, while
 * finish() finalises the owned context itself. A failure to allocate, fetch or initialise a
 * context surfaces as std::bad_alloc.
 */
#include "duplicates/sha256.hpp"

#include <new>
#include <utility>

#include <openssl/evp.h>

namespace pelmora::duplicates {

namespace {

// Fetched once: a per-file implicit fetch would take the provider's locks
// for every file hashed.
const EVP_MD* sha256_md() {
    // The function-local static runs the fetch once even when threads race; a failed fetch stays
    // null, so every later new_context() throws.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

EVP_MD_CTX* new_context() {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Allocation, fetch and initialisation failures all take the same path: release the context,
    // then throw.
    if (ctx == nullptr || sha256_md() == nullptr || EVP_DigestInit_ex(ctx, sha256_md(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        throw std::bad_alloc();
    }
    return ctx;
}

// Scratch state for peek(), one per thread so peeking never allocates.
EVP_MD_CTX* scratch_context() {
    // Created on a thread's first peek() and freed when that thread exits.
    thread_local struct Scratch {
        EVP_MD_CTX* ctx = new_context();
        ~Scratch() { EVP_MD_CTX_free(ctx); }
    } scratch;
    return scratch.ctx;
}

}  // namespace

Sha256::Sha256() : ctx_(new_context()) {}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

Sha256::Sha256(Sha256&& other) noexcept : ctx_(std::exchange(other.ctx_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    if (this != &other) {
        EVP_MD_CTX_free(ctx_);
        ctx_ = std::exchange(other.ctx_, nullptr);
    }
    return *this;
}

void Sha256::update(const void* data, size_t length) { EVP_DigestUpdate(ctx_, data, length); }

Digest Sha256::peek() const {
    EVP_MD_CTX* copy = scratch_context();
    Digest out{};
    // The copy overwrites the scratch state with ctx_'s, so finalising it below leaves ctx_
    // untouched.
    if (EVP_MD_CTX_copy_ex(copy, ctx_) != 1) throw std::bad_alloc();
    EVP_DigestFinal_ex(copy, out.data(), nullptr);
    return out;
}

Digest Sha256::finish() {
    Digest out{};
    EVP_DigestFinal_ex(ctx_, out.data(), nullptr);
    return out;
}

std::string to_hex(const Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(digest.size() * 2, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        // High nibble first, e.g. byte 0xA7 gives "a7".
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace pelmora::duplicates
