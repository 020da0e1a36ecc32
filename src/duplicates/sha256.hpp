#pragma once
// SHA-256 through libcrypto's EVP interface, which uses the processor's SHA
// instructions where it has them. A state can be asked for the digest of what
// it has seen so far and then go on, so a file's first block is read once
// for both the quick comparison and the whole-content digest.
#include <array>
#include <cstddef>
#include <string>

struct evp_md_ctx_st;

namespace pelmora::duplicates {

using Digest = std::array<unsigned char, 32>;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t length);
    // Digest of the bytes fed so far; the state goes on unchanged.
    Digest peek() const;
    // Digest of all bytes fed; the state is spent afterwards.
    Digest finish();

private:
    evp_md_ctx_st* ctx_ = nullptr;
};

// 64 lower-case hexadecimal digits.
std::string to_hex(const Digest& digest);

}  // namespace pelmora::duplicates
