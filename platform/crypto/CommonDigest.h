#pragma once
// CommonCrypto's one-shot MD5 digest (RFC 1321).

#include <cstdint>

using CC_LONG = std::uint32_t;
inline constexpr int CC_MD5_DIGEST_LENGTH = 16;

// Writes the 16-byte digest of `len` bytes at `data` into `md` and returns `md`.
unsigned char* CC_MD5(const void* data, CC_LONG len, unsigned char* md);
