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
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    if (!c)
        return -1;
    int ok = 0;
    int n1 = 0, n2 = 0;
    for (int i = 0; i < AES_BLOCK; ++i)
        out[i] = iv[i];
    if (EVP_EncryptInit_ex(c, EVP_aes_128_cbc(), NULL, ctx->key, out) == 1 &&
        EVP_EncryptUpdate(c, out + AES_BLOCK, &n1, in, (int)in_len) == 1 &&
        EVP_EncryptFinal_ex(c, out + AES_BLOCK + n1, &n2) == 1) {
        *out_len = (uint32_t)(AES_BLOCK + n1 + n2);
        ok = 1;
    }
    EVP_CIPHER_CTX_free(c);
    return ok ? 0 : -1;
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
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    if (!c)
        return -1;
    int ok = 0;
    int n1 = 0, n2 = 0;
    if (EVP_DecryptInit_ex(c, EVP_aes_128_cbc(), NULL, ctx->key, in) == 1 &&
        EVP_DecryptUpdate(c, out, &n1, in + AES_BLOCK, (int)(in_len - AES_BLOCK)) == 1 &&
        EVP_DecryptFinal_ex(c, out + n1, &n2) == 1) {
        *out_len = (uint32_t)(n1 + n2);
        ok = 1;
    }
    EVP_CIPHER_CTX_free(c);
    return ok ? 0 : -1;
}
