/*
 * Computes SHA-256 through CryptoAPI, over one buffer or over an open file, and writes the digest
 * as 64 upper-case hex digits. A failure at any step of Sha256 clears ok, and the result reports
 * it only at Finish.
 */
#include "deploy/file_hash.h"

#include <wincrypt.h>

namespace {

// One SHA-256 over the chunks that feed() hands to add().
struct Sha256 {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    bool ok = false;
    Sha256() {
        ok = CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
             CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash);
    }
    ~Sha256() {
        if (hash) CryptDestroyHash(hash);
        if (provider) CryptReleaseContext(provider, 0);
    }
    // Once a call fails, ok stays false and later chunks are not hashed.
    void Add(const BYTE* bytes, DWORD size) { ok = ok && CryptHashData(hash, bytes, size, 0); }
    bool Finish(wchar_t* text) {
        BYTE digest[32];
        DWORD length = sizeof digest;
        text[0] = 0;
        if (!ok || !CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0) || length != sizeof digest)
            return false;
        for (int i = 0; i < 32; ++i) {
            // The high nibble comes first, so byte 0xA7 becomes "A7".
            text[2 * i] = "0123456789ABCDEF"[digest[i] >> 4];
            text[2 * i + 1] = "0123456789ABCDEF"[digest[i] & 15];
        }
        text[64] = 0;
        return true;
    }
};

}  // namespace

bool HashBytes(const BYTE* bytes, DWORD size, wchar_t* text) {
    Sha256 sha;
    sha.Add(bytes, size);
    return sha.Finish(text);
}

bool HashOpenFile(HANDLE file, wchar_t* text, ULONGLONG* size) {
    text[0] = 0;
    LARGE_INTEGER start = {};
    // Rewinding makes the hash cover the whole file, wherever the handle's position was.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    Sha256 sha;
    static BYTE chunk[1 << 16];
    ULONGLONG total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) return false;
        // A read of zero bytes is the end of the file, so an empty file hashes nothing and reports
        // size 0.
        if (got == 0) break;
        sha.Add(chunk, got);
        total += got;
    }
    *size = total;
    return sha.Finish(text);
}
