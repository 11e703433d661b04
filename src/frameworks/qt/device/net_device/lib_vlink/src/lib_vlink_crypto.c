#include "lib_vlink.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#define AES_BLOCK 16

int lib_vlink_crypto_init(lib_vlink_crypto_ctx_s *ctx)
{
    return ctx ? 0 : -1;
}

int lib_vlink_crypto_deinit(lib_vlink_crypto_ctx_s *ctx)
{
    return ctx ? 0 : -1;
}

static int ctx_usable(const lib_vlink_crypto_ctx_s *ctx)
{
    return ctx && ctx->enabled && ctx->type == LIB_VLINK_CRYPTO_AES_128_CBC;
}

/* One AES-128-CBC pass (enc 1 encrypts, 0 decrypts) of in_len bytes with PKCS#7
 * padding; *out_len is set only on success. 0 or -1. */
static int aes_128_cbc(const uint8_t *key, int enc, const uint8_t *iv, const uint8_t *in, int in_len,
                       uint8_t *out, int *out_len)
{
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    if (!c)
        return -1;
    int ok = 0;
    int n1 = 0, n2 = 0;
    if (EVP_CipherInit_ex(c, EVP_aes_128_cbc(), NULL, key, iv, enc) == 1 &&
        EVP_CipherUpdate(c, out, &n1, in, in_len) == 1 && EVP_CipherFinal_ex(c, out + n1, &n2) == 1) {
        *out_len = n1 + n2;
        ok = 1;
    }
    EVP_CIPHER_CTX_free(c);
    return ok ? 0 : -1;
}

int lib_vlink_crypto_encrypt_with_iv(const lib_vlink_crypto_ctx_s *ctx, const uint8_t iv[16],
                                     const uint8_t *in, uint32_t in_len, uint8_t *out,
                                     uint32_t out_cap, uint32_t *out_len)
{
    if (!ctx_usable(ctx) || !iv || !in || !out || !out_len)
        return -1;
    if ((uint64_t)(in_len / AES_BLOCK) * AES_BLOCK + 2 * AES_BLOCK > out_cap)
        return -1;
    if (in_len > (uint32_t)INT32_MAX - 2 * AES_BLOCK)
        return -1;
    for (int i = 0; i < AES_BLOCK; ++i)
        out[i] = iv[i];
    int n = 0;
    if (aes_128_cbc(ctx->key, 1, out, in, (int)in_len, out + AES_BLOCK, &n) != 0)
        return -1;
    *out_len = (uint32_t)(AES_BLOCK + n);
    return 0;
}

int lib_vlink_crypto_encrypt(const lib_vlink_crypto_ctx_s *ctx, const uint8_t *in, uint32_t in_len,
                             uint8_t *out, uint32_t out_cap, uint32_t *out_len)
{
    if (!ctx_usable(ctx) || !in || !out || !out_len)
        return -1;
    if ((uint64_t)(in_len / AES_BLOCK) * AES_BLOCK + 2 * AES_BLOCK > out_cap)
        return -1;
    uint8_t iv[AES_BLOCK];
    if (RAND_bytes(iv, AES_BLOCK) != 1)
        return -1;
    return lib_vlink_crypto_encrypt_with_iv(ctx, iv, in, in_len, out, out_cap, out_len);
}

int lib_vlink_crypto_decrypt(const lib_vlink_crypto_ctx_s *ctx, const uint8_t *in, uint32_t in_len,
                             uint8_t *out, uint32_t out_cap, uint32_t *out_len)
{
    if (!ctx_usable(ctx) || !in || !out || !out_len)
        return -1;
    if (in_len < 2 * AES_BLOCK || in_len % AES_BLOCK != 0 || in_len - AES_BLOCK > out_cap)
        return -1;
    int n = 0;
    if (aes_128_cbc(ctx->key, 0, in, in + AES_BLOCK, (int)(in_len - AES_BLOCK), out, &n) != 0)
        return -1;
    *out_len = (uint32_t)n;
    return 0;
}
