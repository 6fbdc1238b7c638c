/*
 * Checks and splits the header of a stored build, taking its size and hash and pointing past it at
 * the cabinet.
 */
#include "deploy/payload_header.h"

#include <string.h>

namespace {

const char kMark[4] = {'V', 'C', 'A', 'B'};
constexpr DWORD kHeaderSize = 4 + 4 + 64;

bool IsHexDigit(BYTE c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool ParsePayloadHeader(const BYTE* data, DWORD size, PayloadHeader* header) {
    // kHeaderSize is 72 bytes; a size of exactly 72 is refused too, since no cabinet would follow.
    if (!data || size <= kHeaderSize || memcmp(data, kMark, sizeof kMark) != 0) return false;
    // Little-endian: bytes 00 10 00 00 give 4096.
    header->expandedSize = (DWORD)data[4] | (DWORD)data[5] << 8 | (DWORD)data[6] << 16 | (DWORD)data[7] << 24;
    if (header->expandedSize == 0 || header->expandedSize > kLargestPayload) return false;
    for (int i = 0; i < 64; ++i) {
        if (!IsHexDigit(data[8 + i])) return false;
        header->hash[i] = (wchar_t)data[8 + i];
    }
    header->hash[64] = 0;
    header->cabinet = data + kHeaderSize;
    header->cabinetSize = size - kHeaderSize;
    return true;
}
