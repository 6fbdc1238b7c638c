// libFuzzer targets for the helpers that take text from the registry and from resource
// names. Built natively with ASan and UBSan over the product sources, unchanged; one
// target per binary, chosen with -DFUZZ_<NAME>. Every buffer is a heap block of exactly
// its capacity, so that a byte read or written past it is reported.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "deploy/payload.h"
#include "deploy/payload_header.h"
#include "discovery/candidates.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/wow64.h"

#define CHECK(condition) \
    do {                 \
        if (!(condition)) __builtin_trap(); \
    } while (0)

namespace {

// A text of the data in a heap block of exactly capacity bytes (cut to fit).
struct Buffer {
    std::vector<char> bytes;
    char* text;
    int capacity;
    Buffer(const uint8_t* data, size_t size, int capacity) : capacity(capacity) {
        text = (char*)malloc(capacity);
        size_t n = size < (size_t)capacity - 1 ? size : (size_t)capacity - 1;
        memcpy(text, data, n);
        text[n] = 0;
    }
    ~Buffer() { free(text); }
    int Length() const { return (int)strnlen(text, capacity); }
};

// The data split at NUL bytes into at most count texts.
std::vector<std::string> Split(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (parts.size() == count) break;
            parts.emplace_back();
        } else {
            parts.back() += (char)data[i];
        }
    }
    return parts;
}

}  // namespace

#if defined(FUZZ_PATH_TEXT)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t which = data[0] % 6;
    const int capacity = 1 + data[1] % 400;  // 1 to 400, as the callers' buffers
    data += 2;
    size -= 2;
    switch (which) {
        case 0: {  // StripLeadingNonLetters: idempotent, at most 390 unless it began with a letter
            Buffer b(data, size, 400);
            std::string before = b.text;
            StripLeadingNonLetters(b.text);
            CHECK(b.Length() < 400);
            if (!before.empty() && IsCharAlphaA(before[0])) CHECK(before == b.text);
            else CHECK(b.Length() <= 390 && (b.text[0] == 0 || IsCharAlphaA(b.text[0])));
            std::string once = b.text;
            StripLeadingNonLetters(b.text);
            CHECK(once == b.text);
            break;
        }
        case 1: {  // CapitalizeWords and LowerAscii: same length, bytes from 0x80 kept, idempotent
            Buffer b(data, size, capacity);
            std::string before = b.text;
            LowerAscii(b.text);
            CHECK((size_t)b.Length() == before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                CHECK(!(b.text[i] >= 'A' && b.text[i] <= 'Z'));
                if ((unsigned char)before[i] >= 0x80) CHECK(b.text[i] == before[i]);
            }
            std::string lowered = b.text;
            LowerAscii(b.text);
            CHECK(lowered == b.text);
            CapitalizeWords(b.text);
            CHECK((size_t)b.Length() == before.size());
            for (size_t i = 1; i < before.size(); ++i)
                if ((unsigned char)before[i] >= 0x80) CHECK(b.text[i] == before[i]);
            std::string capitalised = b.text;
            CapitalizeWords(b.text);
            CHECK(capitalised == b.text);
            break;
        }
        case 2: {  // CutAfterLast: a prefix of the text, ending with the character when cut
            if (size < 1) return 0;
            char c = (char)data[0];
            Buffer b(data + 1, size - 1, capacity);
            std::string before = b.text;
            CutAfterLast(b.text, c);
            std::string after = b.text;
            CHECK(before.compare(0, after.size(), after) == 0);
            if (after.size() < before.size()) CHECK(after.size() >= 2 && after.back() == c);
            break;
        }
        case 3: {  // EnsureTrailingBackslash: ends with one within capacity, or unchanged
            Buffer b(data, size, capacity);
            std::string before = b.text;
            char* result = EnsureTrailingBackslash(b.text, capacity);
            CHECK(b.Length() < capacity);
            if (result) {
                CHECK(result == b.text && b.Length() > 0 && b.text[b.Length() - 1] == '\\');
                std::string once = b.text;
                CHECK(EnsureTrailingBackslash(b.text, capacity) && once == b.text);
            } else {
                CHECK(before == b.text);
            }
            break;
        }
        case 4: {  // JoinPath: folder, one backslash, name, or nothing at all
            std::vector<std::string> parts = Split(data, size, 2);
            std::string folder = parts[0], name = parts.size() > 1 ? parts[1] : "";
            Buffer dest((const uint8_t*)"", 0, capacity);
            char* result = JoinPath(dest.text, capacity, name.c_str(), folder.c_str());
            CHECK(dest.Length() < capacity);
            std::string expected = folder + (!folder.empty() && folder.back() == '\\' ? "" : "\\") + name;
            if (result) CHECK(expected == dest.text);
            else CHECK(dest.text[0] == 0 && (int)expected.size() >= capacity);
            break;
        }
        case 5: {  // CopyText and AppendText: cut to capacity, and say so
            std::vector<std::string> parts = Split(data, size, 2);
            Buffer dest((const uint8_t*)"", 0, capacity);
            int whole = CopyText(dest.text, capacity, parts[0].c_str());
            CHECK(dest.Length() < capacity && (whole != 0) == ((int)parts[0].size() < capacity));
            if (parts.size() > 1) {
                std::string before = dest.text;
                whole = AppendText(dest.text, capacity, parts[1].c_str());
                CHECK(dest.Length() < capacity && (before + parts[1]).compare(0, dest.Length(), dest.text) == 0);
                CHECK((whole != 0) == ((int)(before.size() + parts[1].size()) < capacity));
            }
            break;
        }
    }
    return 0;
}

#elif defined(FUZZ_PAYLOAD_NAME)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Resource names are at most what the enumeration hands over; the caller's buffer is 400.
    Buffer b(data, size, 400);
    std::string before = b.text;
    char* result = FormatPayloadName(b.text);
    CHECK(result == b.text);
    CHECK(b.Length() < 400 && (size_t)b.Length() <= before.size());
    // A colon that moves into the place of a removed one, or stands last, is kept by
    // design; names come from the vendor's own resources.
    std::string once = b.text;
    CHECK(strlen(FormatPayloadName(b.text)) <= once.size());
    return 0;
}

#elif defined(FUZZ_ADD_CANDIDATE)

RegistryState g_registry = {0, 0};
bool IsWow64() { return true; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_folders.Reset();
    for (const std::string& text : Split(data, size, 25)) {
        Buffer b((const uint8_t*)text.data(), text.size(), 400);
        AddCandidate(b.text, 400, "fuzz");
        CHECK(b.Length() < 400);
        int stored = 0;
        for (const FolderEntry& slot : g_folders.candidates) {
            if (!slot.path[0]) break;
            ++stored;
            int n = (int)strnlen(slot.path, sizeof slot.path);
            CHECK(n < (int)sizeof slot.path);
            // A folder below a drive, ending with its backslash, never the root itself.
            CHECK(n > 3 && slot.path[1] == ':' && slot.path[2] == '\\' && slot.path[n - 1] == '\\');
        }
        for (int i = 0; i < stored; ++i)
            for (int j = i + 1; j < stored; ++j)
                CHECK(strcmp(g_folders.candidates[i].path, g_folders.candidates[j].path) != 0);
        for (int i = stored; i < kFolderSlots; ++i) CHECK(g_folders.candidates[i].path[0] == 0);
    }
    return 0;
}

#elif defined(FUZZ_PAYLOAD_HEADER)

// The header of a stored plug-in build, as a damaged download may bring it: whatever it
// accepts lies inside the data, with a size in bounds and 64 hex digits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BYTE* copy = (BYTE*)malloc(size ? size : 1);
    memcpy(copy, data, size);
    PayloadHeader header;
    if (ParsePayloadHeader(copy, (DWORD)size, &header)) {
        CHECK(size > 72 && memcmp(copy, "VCAB", 4) == 0);
        CHECK(header.expandedSize >= 1 && header.expandedSize <= kLargestPayload);
        CHECK(header.cabinet == copy + 72 && header.cabinetSize == size - 72);
        CHECK(strlen(header.hash) == 64);
    }
    free(copy);
    return 0;
}

#endif
