/*
 * Computes an MD5 digest in one call by running Nettle's init, update and digest steps over a
 * local context.
 */
#include "platform/crypto/CommonDigest.h"

#include <nettle/md5.h>

static_assert(CC_MD5_DIGEST_LENGTH == MD5_DIGEST_SIZE);

unsigned char* CC_MD5(const void* data, CC_LONG len, unsigned char* md) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, len, static_cast<const std::uint8_t*>(data));
  md5_digest(&context, MD5_DIGEST_SIZE, md);
  return md;
}
