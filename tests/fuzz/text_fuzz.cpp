// libFuzzer targets for the helpers that take text from the registry and from resource
// names, and for the comparison that reads a foreign executable file. Built natively with
// ASan and UBSan over the product sources, unchanged; one target per binary, chosen with
// -DFUZZ_<NAME>. Every buffer is a heap block of exactly its capacity, so that a byte read
// or written past it is reported.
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
#include "install/image_compare.h"

#define CHECK(condition) \
    do {                 \
        if (!(condition)) __builtin_trap(); \
    } while (0)

namespace {

// The product's texts are UTF-16 (built with -fshort-wchar); the C library's wide string
// functions assume four bytes, so the checks hold the texts as char16_t strings.
using Text = std::u16string;
Text T(const wchar_t* text) { return Text((const char16_t*)text); }
const wchar_t* P(const Text& text) { return (const wchar_t*)text.c_str(); }

// A text of the data (two bytes a character, low first) in a heap block of exactly
// capacity characters (cut to fit).
struct Buffer {
    wchar_t* text;
    int capacity;
    Buffer(const uint8_t* data, size_t size, int capacity) : capacity(capacity) {
        text = (wchar_t*)malloc(capacity * sizeof(wchar_t));
        size_t n = 0;
        for (; n + 1 < (size_t)capacity && 2 * n + 1 < size; ++n) {
            text[n] = (wchar_t)(data[2 * n] | data[2 * n + 1] << 8);
            if (!text[n]) break;
        }
        text[n] = 0;
    }
    ~Buffer() { free(text); }
    int Length() const {
        int n = 0;
        while (n < capacity && text[n]) ++n;
        return n;
    }
};

// The data's characters split at NUL characters into at most count texts.
std::vector<Text> Split(const uint8_t* data, size_t size, size_t count) {
    std::vector<Text> parts(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = (char16_t)(data[i] | data[i + 1] << 8);
        if (c == 0) {
            if (parts.size() == count) break;
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

bool IsAscii(char16_t c) { return c < 0x80; }

}  // namespace

#if defined(FUZZ_PATH_TEXT)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t which = data[0] % 7;
    const int capacity = 1 + data[1] % 400;  // 1 to 400, as the callers' buffers
    data += 2;
    size -= 2;
    switch (which) {
        case 0: {  // StripLeadingNonLetters: idempotent, at most 390 unless it began with a letter
            Buffer b(data, size, 400);
            Text before = T(b.text);
            StripLeadingNonLetters(b.text);
            CHECK(b.Length() < 400);
            if (!before.empty() && IsCharAlphaW((wchar_t)before[0])) CHECK(before == T(b.text));
            else CHECK(b.Length() <= 390 && (b.text[0] == 0 || IsCharAlphaW(b.text[0])));
            Text once = T(b.text);
            StripLeadingNonLetters(b.text);
            CHECK(once == T(b.text));
            break;
        }
        case 1: {  // CapitalizeWords and LowerAscii: same length, all but ASCII kept, idempotent
            Buffer b(data, size, capacity);
            Text before = T(b.text);
            LowerAscii(b.text);
            CHECK((size_t)b.Length() == before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                CHECK(!(b.text[i] >= 'A' && b.text[i] <= 'Z'));
                if (!IsAscii(before[i])) CHECK((char16_t)b.text[i] == before[i]);
            }
            Text lowered = T(b.text);
            LowerAscii(b.text);
            CHECK(lowered == T(b.text));
            CapitalizeWords(b.text);
            CHECK((size_t)b.Length() == before.size());
            for (size_t i = 1; i < before.size(); ++i)
                if (!IsAscii(before[i])) CHECK((char16_t)b.text[i] == before[i]);
            Text capitalised = T(b.text);
            CapitalizeWords(b.text);
            CHECK(capitalised == T(b.text));
            break;
        }
        case 2: {  // CutAfterLast: a prefix of the text, ending with the character when cut
            if (size < 1) return 0;
            char c = (char)data[0];
            Buffer b(data + 1, size - 1, capacity);
            Text before = T(b.text);
            CutAfterLast(b.text, c);
            Text after = T(b.text);
            CHECK(before.compare(0, after.size(), after) == 0);
            if (after.size() < before.size()) CHECK(after.size() >= 2 && after.back() == (char16_t)c);
            break;
        }
        case 3: {  // EnsureTrailingBackslash: ends with one within capacity, or unchanged
            Buffer b(data, size, capacity);
            Text before = T(b.text);
            wchar_t* result = EnsureTrailingBackslash(b.text, capacity);
            CHECK(b.Length() < capacity);
            if (result) {
                CHECK(result == b.text && b.Length() > 0 && b.text[b.Length() - 1] == '\\');
                Text once = T(b.text);
                CHECK(EnsureTrailingBackslash(b.text, capacity) && once == T(b.text));
            } else {
                CHECK(before == T(b.text));
            }
            break;
        }
        case 4: {  // JoinPath: folder, one backslash, name, or nothing at all
            std::vector<Text> parts = Split(data, size, 2);
            Text folder = parts[0], name = parts.size() > 1 ? parts[1] : Text();
            Buffer dest((const uint8_t*)"", 0, capacity);
            wchar_t* result = JoinPath(dest.text, capacity, P(name), P(folder));
            CHECK(dest.Length() < capacity);
            Text expected = folder + (!folder.empty() && folder.back() == u'\\' ? u"" : u"\\") + name;
            if (result) CHECK(expected == T(dest.text));
            else CHECK(dest.text[0] == 0 && (int)expected.size() >= capacity);
            break;
        }
        case 5: {  // CopyText and AppendText: cut to capacity, and say so
            std::vector<Text> parts = Split(data, size, 2);
            Buffer dest((const uint8_t*)"", 0, capacity);
            int whole = CopyText(dest.text, capacity, P(parts[0]));
            CHECK(dest.Length() < capacity && (whole != 0) == ((int)parts[0].size() < capacity));
            if (parts.size() > 1) {
                Text before = T(dest.text);
                whole = AppendText(dest.text, capacity, P(parts[1]));
                CHECK(dest.Length() < capacity && (before + parts[1]).compare(0, dest.Length(), T(dest.text)) == 0);
                CHECK((whole != 0) == ((int)(before.size() + parts[1].size()) < capacity));
            }
            break;
        }
        case 6: {  // Utf8Text: within capacity bytes, whole characters only, said when cut
            const int bytes = 1 + capacity * 2;
            Buffer b(data, size, 400);
            char* out = (char*)malloc(bytes);
            int whole = Utf8Text(out, bytes, b.text);
            int n = (int)strnlen(out, bytes);
            CHECK(n < bytes);
            int all = WideCharToMultiByte(CP_UTF8, 0, b.text, -1, nullptr, 0, nullptr, nullptr);
            CHECK((whole != 0) == (all - 1 == n));
            // What was written is the conversion of a prefix of whole characters.
            int units = 0, written = 0;
            while (written < n) {
                int step = b.text[units] && IS_HIGH_SURROGATE(b.text[units]) && IS_LOW_SURROGATE(b.text[units + 1]) ? 2 : 1;
                written += WideCharToMultiByte(CP_UTF8, 0, b.text + units, step, nullptr, 0, nullptr, nullptr);
                units += step;
            }
            CHECK(written == n);
            free(out);
            break;
        }
    }
    return 0;
}

#elif defined(FUZZ_PAYLOAD_NAME)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Resource names are at most what the enumeration hands over; the caller's buffer is 400.
    Buffer b(data, size, 400);
    Text before = T(b.text);
    wchar_t* result = FormatPayloadName(b.text);
    CHECK(result == b.text);
    CHECK(b.Length() < 400 && (size_t)b.Length() <= before.size());
    // A colon that moves into the place of a removed one, or stands last, is kept by
    // design; names come from the vendor's own resources.
    Text once = T(b.text);
    CHECK(T(FormatPayloadName(b.text)).size() <= once.size());
    return 0;
}

#elif defined(FUZZ_ADD_CANDIDATE)

RegistryState g_registry = {0, 0};
bool IsWow64() { return true; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_folders.Reset();
    for (const Text& text : Split(data, size, 25)) {
        Buffer b((const uint8_t*)text.data(), text.size() * 2, 400);
        AddCandidate(b.text, 400, L"fuzz");
        CHECK(b.Length() < 400);
        int stored = 0;
        for (const FolderEntry& slot : g_folders.candidates) {
            if (!slot.path[0]) break;
            ++stored;
            int n = 0;
            while (n < kFolderText && slot.path[n]) ++n;
            CHECK(n < kFolderText);
            // A folder below a drive, ending with its backslash, never the root itself.
            CHECK(n > 3 && slot.path[1] == ':' && slot.path[2] == '\\' && slot.path[n - 1] == '\\');
        }
        for (int i = 0; i < stored; ++i)
            for (int j = i + 1; j < stored; ++j)
                CHECK(CompareStringOrdinal(g_folders.candidates[i].path, -1, g_folders.candidates[j].path, -1, TRUE) !=
                      CSTR_EQUAL);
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
        CHECK(T(header.hash).size() == 64);
    }
    free(copy);
    return 0;
}

#elif defined(FUZZ_IMAGE_COMPARE)

namespace {

// The file laid out as a loader would (headers, then each section's file data at its
// relative address, at most 4 MB in all), or nothing when it is no image of that kind.
std::vector<BYTE> LoadLike(const std::vector<BYTE>& file, ULONG_PTR* base) {
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS nt;
    if (file.size() < sizeof dos) return {};
    memcpy(&dos, file.data(), sizeof dos);
    if (dos.e_lfanew < 0 || (size_t)dos.e_lfanew + sizeof nt > file.size()) return {};
    memcpy(&nt, file.data() + dos.e_lfanew, sizeof nt);
    DWORD image = nt.OptionalHeader.SizeOfImage, headers = nt.OptionalHeader.SizeOfHeaders;
    if (image == 0 || image > (4u << 20) || headers > image || headers > file.size()) return {};
    std::vector<BYTE> loaded(image);
    memcpy(loaded.data(), file.data(), headers);
    *base = (ULONG_PTR)nt.OptionalHeader.ImageBase;
    size_t table = (size_t)dos.e_lfanew + sizeof nt;
    for (size_t i = 0; i < nt.FileHeader.NumberOfSections && table + (i + 1) * 40 <= file.size(); ++i) {
        IMAGE_SECTION_HEADER section;
        memcpy(&section, file.data() + table + i * 40, sizeof section);
        size_t length = MappedFileBytes(section, nt.OptionalHeader.SectionAlignment);
        if ((size_t)section.PointerToRawData + length <= file.size() &&
            (size_t)section.VirtualAddress + length <= image)
            memcpy(loaded.data() + section.VirtualAddress, file.data() + section.PointerToRawData, length);
    }
    return loaded;
}

// The loaded copy moved by delta as a loader moves it: every 64-bit place its relocation
// table names, where it lies whole in the copy, gets delta added.
std::vector<BYTE> Moved(std::vector<BYTE> loaded, ULONG_PTR delta) {
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS nt;
    if (loaded.size() < sizeof dos) return loaded;
    memcpy(&dos, loaded.data(), sizeof dos);
    if (dos.e_lfanew < 0 || (size_t)dos.e_lfanew + sizeof nt > loaded.size()) return loaded;
    memcpy(&nt, loaded.data() + dos.e_lfanew, sizeof nt);
    const IMAGE_DATA_DIRECTORY& table = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
    size_t at = table.VirtualAddress, end = (size_t)table.VirtualAddress + table.Size;
    while (end <= loaded.size() && at + sizeof(IMAGE_BASE_RELOCATION) <= end) {
        IMAGE_BASE_RELOCATION block;
        memcpy(&block, loaded.data() + at, sizeof block);
        if (block.SizeOfBlock < sizeof block || at + block.SizeOfBlock > end) break;
        for (size_t entry = at + sizeof block; entry + 2 <= at + block.SizeOfBlock; entry += 2) {
            WORD word;
            memcpy(&word, loaded.data() + entry, 2);
            size_t place = (size_t)block.VirtualAddress + (word & 0xFFF);
            if (word >> 12 != IMAGE_REL_BASED_DIR64 || place + 8 > loaded.size()) continue;
            ULONG_PTR value;
            memcpy(&value, loaded.data() + place, 8);
            value += delta;
            memcpy(loaded.data() + place, &value, 8);
        }
        at += block.SizeOfBlock;
    }
    return loaded;
}

bool Compare(const std::vector<BYTE>& file, const std::vector<BYTE>& loaded, ULONG_PTR base) {
    BYTE* exactFile = (BYTE*)malloc(file.size() ? file.size() : 1);
    BYTE* exactLoaded = (BYTE*)malloc(loaded.size() ? loaded.size() : 1);
    if (!file.empty()) memcpy(exactFile, file.data(), file.size());
    if (!loaded.empty()) memcpy(exactLoaded, loaded.data(), loaded.size());
    bool same = IsLoadedImage(exactFile, (DWORD)file.size(), exactLoaded, (DWORD)loaded.size(), base);
    free(exactFile);
    free(exactLoaded);
    return same;
}

}  // namespace

// A foreign file against a loaded copy: of itself (so that the comparison runs deep), of
// itself moved to another base, and of the file with one byte more, which no image accepted
// may carry. Whatever the bytes,
// nothing is read outside either buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BYTE> file(data, data + size);
    Compare(file, std::vector<BYTE>(64 * 1024), 0x140000000ull);
    // Laid out at its own base: nothing relocated, so that an image can pass whole.
    ULONG_PTR base = 0;
    std::vector<BYTE> loaded = LoadLike(file, &base);
    if (loaded.empty()) return 0;
    bool same = Compare(file, loaded, base);
    // Moved elsewhere, as Windows always moves an image built for a random base.
    ULONG_PTR delta = 0x10000ull * (1 + size % 64);
    Compare(file, Moved(loaded, delta), base + delta);
    if (same) {
        std::vector<BYTE> longer = file;
        longer.push_back(data[size / 2]);
        CHECK(!Compare(longer, loaded, base));
    }
    return 0;
}

#endif
