// make bench: discovery, start-up, deployment and size, each against its floor or peer, as
// medians of paired runs within one bench run. Run by tools/bench.sh under Wine (x64).
//   bench seed-big                       the big registry and its folders (once per prefix)
//   bench discovery RUNS                 product walk, held-handle floor, by-path walk
//   bench startup LABEL RUNS EXE...      process start to a stable first paint, in turn
//   bench deploy RUNS MODULE             stored payloads expanded and written, against
//                                        CopyFileA and a flush of the expanded bytes
//   bench breakdown LABEL RUNS           the parts of a start-up, each run in a fresh process
// Each mode prints markdown table rows.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/safe_loading.h"
#include "deploy/payload.h"
#include "deploy/payload_archive.h"
#include "deploy/variant_rule.h"
#include "discovery/candidates.h"
#include "discovery/discover_folders.h"
#include "discovery/path_text.h"
#include "discovery/registry.h"
#include "discovery/tree_scan.h"
#include "install/removal.h"
#include "support/fixtures.h"

namespace {

// Milliseconds from the performance counter. The frequency is read once, on the first call, by the
// static initializer. For example, at 10,000,000 ticks a second a count of 25,000,000 gives 2500
// ms. Only differences between two calls mean anything.
double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

// Summary of one sample: its median, smallest and largest value, in the sample's own unit.
struct Stats {
    double median, min, max;
};
// Takes the values by value, so sorting leaves the caller's run order intact; Ratio and Startup
// pair runs by that order. It needs at least one value. With an even count the median is the mean
// of the middle two: {4, 1, 3, 2} sorts to 1 2 3 4, giving 2.5.
Stats Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}
// Prints one markdown row: the label, the run count, then median (with unit), min and max. The
// column layout matches the header lines each mode prints before it.
void Row(const char* what, const std::vector<double>& values, const char* unit) {
    Stats s = Of(values);
    printf("| %s | %zu | %.2f %s | %.2f | %.2f |\n", what, values.size(), s.median, unit, s.min, s.max);
}
// Ratio of paired runs: a[i] / b[i] for each run, then their median, min and max.
void Ratio(const char* what, const std::vector<double>& a, const std::vector<double>& b, const char* goal) {
    std::vector<double> r;
    // Pairs runs by index and stops at the shorter vector, so an extra run on one side is ignored.
    // For example, a = {10, 12} and b = {8, 12} give ratios 1.25 and 1.0, whose median is 1.125.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(a[i] / b[i]);
    Stats s = Of(r);
    printf("| %s | %zu | %.2fx | %.2fx | %.2fx | %s |\n", what, r.size(), s.median, s.min, s.max, goal);
}

// ---- registry calls, counted by patching this program's own import table ----
long g_calls;
// The real registry functions, saved from the import slots before they are patched; each counter
// below forwards to one of these.
decltype(&RegOpenKeyExW) g_open;
decltype(&RegCloseKey) g_close;
decltype(&RegEnumValueW) g_enumValue;
decltype(&RegEnumKeyExW) g_enumKey;
decltype(&RegQueryValueExW) g_query;
// The comma expression counts the call first, then returns exactly what the real function
// returned, so callers see no difference.
LONG WINAPI CountOpen(HKEY a, LPCWSTR b, DWORD c, REGSAM d, PHKEY e) { return ++g_calls, g_open(a, b, c, d, e); }
LONG WINAPI CountClose(HKEY a) { return ++g_calls, g_close(a); }
LONG WINAPI CountEnumValue(HKEY a, DWORD b, LPWSTR c, LPDWORD d, LPDWORD e, LPDWORD f, LPBYTE g, LPDWORD h) {
    return ++g_calls, g_enumValue(a, b, c, d, e, f, g, h);
}
LONG WINAPI CountEnumKey(HKEY a, DWORD b, LPWSTR c, LPDWORD d, LPDWORD e, LPWSTR f, LPDWORD g, PFILETIME h) {
    return ++g_calls, g_enumKey(a, b, c, d, e, f, g, h);
}
LONG WINAPI CountQuery(HKEY a, LPCWSTR b, LPDWORD c, LPDWORD d, LPBYTE e, LPDWORD f) {
    return ++g_calls, g_query(a, b, c, d, e, f);
}

// Walks this executable's own import directory and swaps the five named registry imports for the
// counters. Only calls that go through this module's import table are counted. It must run once
// per process: a second call would save the counters themselves as the originals, and they would
// then call themselves.
void CountRegistryCalls() {
    BYTE* base = (BYTE*)GetModuleHandleA(nullptr);
    auto nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    struct Hook {
        const char* name;
        void* counter;
        void** original;
    } hooks[] = {{"RegOpenKeyExW", (void*)CountOpen, (void**)&g_open},
                 {"RegCloseKey", (void*)CountClose, (void**)&g_close},
                 {"RegEnumValueW", (void*)CountEnumValue, (void**)&g_enumValue},
                 {"RegEnumKeyExW", (void*)CountEnumKey, (void**)&g_enumKey},
                 {"RegQueryValueExW", (void*)CountQuery, (void**)&g_query}};
    // The descriptor array ends at an entry whose Name is zero.
    for (auto d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); d->Name; ++d) {
        auto names = (IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
        auto slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        // The name list and the slot list run in parallel and both end at a zero entry; the slot
        // at the same position holds the bound address.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Imports by ordinal carry no name to compare, so they are skipped.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = (const char*)((IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name;
            for (Hook& h : hooks) {
                if (strcmp(name, h.name)) continue;
                DWORD old;
                // The slot may sit on a read-only page, so it is made writable for the swap; the
                // old protection is put back right after.
                VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
                *h.original = (void*)slots->u1.Function;
                slots->u1.Function = (ULONG_PTR)h.counter;
                VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            }
        }
    }
}

// ---- discovery ----
const char* const kTrees[] = {"Software\\Quillane\\Bench", "Software\\Adobe\\Photoshop Bench",
                              "Software\\Corel\\Paint Bench"};

// About 5,400 keys and 16,200 values under the scanned trees, as a heavily used editor
// machine has them: plug-in folders that exist, many that are missing, and other values.
void SeedBig() {
    // The Done key marks a prefix as already seeded. It is created last, so a seed that was
    // interrupted runs again in full.
    HKEY probe;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quillane\\Bench\\Done", 0, KEY_READ, &probe) == 0) {
        RegCloseKey(probe);
        return;
    }
    // Forty folders that exist on disk; the seeded values point into them or at folders that do
    // not exist.
    for (int i = 0; i < 40; ++i) fixture::MakeDirs("C:\\bench\\Plug-ins " + std::to_string(i));
    unsigned seed = 1;
    // Linear congruential generator with a fixed seed, so every prefix gets the same registry.
    // Each call returns 15 bits, from 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (const char* tree : kTrees) {
        // The Quillane tree goes under the current user. The other trees go under the local
        // machine, written through the 32-bit view.
        HKEY root = strstr(tree, "Quillane") ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        // 1800 keys in each of three trees makes 5,400 keys, with three values each, 16,200
        // values. For k = 125 the path is Product 2, Version 0, Settings5: 125/60 = 2, 125%60/6 =
        // 0, 125%3 ≠ 0 gives Settings, 125%6 = 5.
        for (int k = 0; k < 1800; ++k) {
            std::string key = std::string(tree) + "\\Product " + std::to_string(k / 60) + "\\Version " +
                              std::to_string(k % 60 / 6) + "\\" + (k % 3 ? "Settings" : "Plug-Ins") + std::to_string(k % 6);
            for (int v = 0; v < 3; ++v) {
                unsigned r = next();
                // r % 5 picks both the data and the value name. A 0 gives an existing folder named
                // PluginPath, a 1 a missing folder named Directory1, and the rest plain text under
                // other names. For example, r = 45 with v = 0 writes "C:\bench\Plug-ins 5" as
                // PluginPath0.
                std::string data = r % 5 == 0   ? "C:\\bench\\Plug-ins " + std::to_string(r % 40)
                                   : r % 5 == 1 ? "C:\\Program Files\\Missing " + std::to_string(r % 997) + "\\Plug-ins"
                                                : "value " + std::to_string(r);
                const char* names[] = {"PluginPath", "Directory1", "LastUsed", "Window", "plug-in folder"};
                fixture::SetString(root, key, names[r % 5] + std::to_string(v), data, root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0);
            }
        }
    }
    fixture::CreateKey(HKEY_CURRENT_USER, "Software\\Quillane\\Bench\\Done");
}

// Calls g_folders.Reset() before each scan, so the two walkers are timed from the same starting
// point, then runs the editor-tree scan with the given walker.
void InstallerDiscovery(void (*scan)(const wchar_t*, const wchar_t*, const wchar_t*)) {
    g_folders.Reset();
    ScanEditorTrees(scan);
}

// The floor: the same keys, each opened once relative to its parent and held while its
// values and subkeys are read, and nothing done with what is read.
long g_keys;
// Adds one to g_keys per key visited. Each child is opened relative to its held parent, walked,
// and closed before the next sibling. The values are read into buffers and then dropped.
void HeldWalk(HKEY key) {
    ++g_keys;
    wchar_t name[256], data[256], sub[256];
    // Enumeration stops at the first nonzero return, normally the end of the values.
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = 256, size = sizeof data, type;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, (BYTE*)data, &size)) break;
    }
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (RegEnumKeyExW(key, i, sub, &size, nullptr, nullptr, nullptr, nullptr)) break;
        HKEY child;
        if (RegOpenKeyExW(key, sub, 0, KEY_READ, &child) == 0) {
            HeldWalk(child);
            RegCloseKey(child);
        }
    }
}
// Zeroes g_keys, so the count printed afterwards is that of the last walk. The lowercase paths
// work because registry key names ignore letter case. Adobe is walked in both the 64- and 32-bit
// views, and a start that fails to open is skipped.
void FloorDiscovery() {
    g_keys = 0;
    struct {
        HKEY root;
        const char* path;
        REGSAM view;
    } starts[] = {{HKEY_CURRENT_USER, "software\\quillane", KEY_WOW64_32KEY},
                  {HKEY_LOCAL_MACHINE, "software\\quillane", KEY_WOW64_32KEY},
                  {HKEY_CURRENT_USER, "software\\adobe", KEY_WOW64_64KEY},
                  {HKEY_LOCAL_MACHINE, "software\\adobe", KEY_WOW64_64KEY},
                  {HKEY_CURRENT_USER, "software\\adobe", KEY_WOW64_32KEY},
                  {HKEY_LOCAL_MACHINE, "software\\adobe", KEY_WOW64_32KEY},
                  {HKEY_CURRENT_USER, "software\\corel", KEY_WOW64_32KEY},
                  {HKEY_LOCAL_MACHINE, "software\\corel", KEY_WOW64_32KEY},
                  {HKEY_CURRENT_USER, "software\\jasc", KEY_WOW64_32KEY},
                  {HKEY_LOCAL_MACHINE, "software\\jasc", KEY_WOW64_32KEY},
                  {HKEY_CURRENT_USER, "software\\xara", KEY_WOW64_32KEY},
                  {HKEY_LOCAL_MACHINE, "software\\xara", KEY_WOW64_32KEY}};
    for (const auto& s : starts) {
        HKEY key;
        if (RegOpenKeyExW(s.root, fixture::W(s.path).c_str(), 0, KEY_READ | s.view, &key)) continue;
        HeldWalk(key);
        RegCloseKey(key);
    }
}

// Installs the counters once, then runs in turn, within each run: the installer's walk, the floor,
// the by-path walk. g_calls is zeroed before each, and only the last run's call counts are kept.
int Discovery(int runs) {
    CountRegistryCalls();
    std::vector<double> product, floor, byPath;
    long productCalls = 0, floorCalls = 0, byPathCalls = 0;
    for (int i = 0; i < runs; ++i) {
        g_calls = 0;
        double t = Now();
        InstallerDiscovery(ScanRegistryTree);
        product.push_back(Now() - t);
        productCalls = g_calls;
        g_calls = 0;
        t = Now();
        FloorDiscovery();
        floor.push_back(Now() - t);
        floorCalls = g_calls;
        g_calls = 0;
        t = Now();
        InstallerDiscovery(ScanRegistryTreeByPath);
        byPath.push_back(Now() - t);
        byPathCalls = g_calls;
    }
    // g_keys comes from the last FloorDiscovery, so both the title and the per-key figures use the
    // floor's key count.
    printf("### Discovery (%ld keys walked, big registry)\n\n", g_keys);
    printf("| walk | runs | median | min | max |\n|---|---|---|---|---|\n");
    Row("installer's discovery (held keys)", product, "ms");
    Row("floor: held-handle walk, nothing done", floor, "ms");
    Row("by-path walk (every read reopens its key)", byPath, "ms");
    printf("\n| comparison | runs | median | min | max | goal |\n|---|---|---|---|---|---|\n");
    Ratio("installer / floor", product, floor, "at most 1.3x");
    Ratio("by-path / installer", byPath, product, "");
    // Calls per key walked. For example, 10,800 calls over 5,400 keys prints 2.00.
    printf("\nRegistry calls per key walked: installer %.2f, floor %.2f, by-path %.2f.\n\n",
           (double)productCalls / g_keys, (double)floorCalls / g_keys, (double)byPathCalls / g_keys);
    return 0;
}

// ---- start-up ----
std::vector<DWORD> ScreenOf(RECT r) {
    // Copies a screen rectangle into a 32-bit DIB section. The negative height makes it top-down,
    // so the pixels come out row by row from the top.
    int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<DWORD> pixels((size_t)w * h);
    HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32};
    void* bits;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // Makes sure the BitBlt has finished writing the DIB bits before they are copied out.
    GdiFlush();
    // Four bytes per pixel, matching the 32-bit format set above.
    memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Returns the first visible top-level window of the process that is wider than 200 and taller than
// 150 pixels. Smaller or hidden windows are passed over. Returning FALSE stops the enumeration at
// the match.
HWND WindowOf(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } s = {pid, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* s = (Search*)p;
            DWORD owner;
            GetWindowThreadProcessId(hwnd, &owner);
            RECT r;
            GetWindowRect(hwnd, &r);
            if (owner == s->pid && IsWindowVisible(hwnd) && r.right - r.left > 200 && r.bottom - r.top > 150) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        (LPARAM)&s);
    return s.found;
}

// Pixels that differ between two pictures of a window.
size_t Changed(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    size_t n = 0;
    // Counts positions up to the shorter picture only.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// Milliseconds from CreateProcess to the last change of the window's picture before it
// stays the same for 500 ms; -1 when no window came. A blinking caret (a few dozen
// pixels) is no change.
double StartToStablePaint(const std::string& command) {
    // The window is polled every millisecond, for up to 60 s from CreateProcess.
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    std::string line = command;
    double start = Now();
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    HWND window = nullptr;
    while (!(window = WindowOf(pi.dwProcessId)) && Now() - start < 60000) Sleep(1);
    double result = -1;
    if (window) {
        RECT r;
        GetWindowRect(window, &r);
        // The rectangle is measured once, so later moves or resizes of the window are not
        // followed.
        std::vector<DWORD> last = ScreenOf(r);
        double lastChange = Now();
        while (Now() - lastChange < 500 && Now() - start < 60000) {
            Sleep(5);
            std::vector<DWORD> now = ScreenOf(r);
            // Only a change of more than 100 pixels resets the 500 ms quiet period. For example, a
            // change at 830 ms followed by 500 quiet ms returns 830. If the 60 s limit cuts the
            // wait short, the last change seen is returned.
            if (Changed(now, last) > 100) {
                last.swap(now);
                lastChange = Now();
            }
        }
        result = lastChange - start;
    }
    // The program is ended whatever the outcome. The 300 ms pause lets the screen settle before
    // the next start.
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    Sleep(300);
    return result;
}

// In each run every program starts in turn, so the i-th times of all programs come from the same
// run. The rows and comparisons name the programs in order: the installer, the empty dialog, then
// NSIS. At least two programs are needed because times[1] is read.
int Startup(const char* label, int runs, int count, char** programs) {
    std::vector<std::vector<double>> times(count);
    // On the big registry the floor is the empty dialog plus a walk that only holds and
    // reads the same keys, paired run by run.
    bool big = strstr(label, "big") != nullptr;
    std::vector<double> walks;
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < count; ++p) {
            times[p].push_back(StartToStablePaint(std::string("\"") + programs[p] + "\""));
            fprintf(stderr, "startup %s: %s %.1f ms\n", label, programs[p], times[p].back());
        }
        if (big) {
            double t = Now();
            FloorDiscovery();
            walks.push_back(Now() - t);
        }
    }
    printf("### Start-up to the first full paint, %s\n\n", label);
    printf("| program | runs | median | min | max |\n|---|---|---|---|---|\n");
    const char* names[] = {"the installer", "floor: empty dialog, 50 ms pause", "NSIS installer, same two files"};
    for (int p = 0; p < count; ++p) Row(names[p], times[p], "ms");
    if (big) {
        Row("floor: held-handle walk, nothing done", walks, "ms");
        std::vector<double> sum;
        // Each run's walk is added to the same run's empty-dialog time. For example, 310 ms plus
        // 45 ms gives 355 ms.
        for (size_t i = 0; i < walks.size(); ++i) sum.push_back(walks[i] + times[1][i]);
        printf("\n| comparison | runs | median | min | max | goal |\n|---|---|---|---|---|---|\n");
        Ratio("installer / (empty dialog + held walk)", times[0], sum, "at most 1.15x");
        printf("\n");
        return 0;
    }
    printf("\n| comparison | runs | median | min | max | goal |\n|---|---|---|---|---|---|\n");
    Ratio("installer / floor", times[0], times[1], "at most 1.2x");
    if (count > 2) {
        std::vector<double> lessPause;
        // Takes the installer's 50 ms pause out of each of its times: 420 ms becomes 370 ms.
        for (double t : times[0]) lessPause.push_back(t - 50);
        Ratio("installer (less its 50 ms pause) / NSIS", lessPause, times[2], "at most 1x");
    }
    printf("\n");
    return 0;
}

// ---- deployment ----
int Deploy(int runs, const char* modulePath) {
    // Loaded as a data file, only so its resources can be read.
    HMODULE module = LoadLibraryExA(modulePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return printf("no payload module %s\n", modulePath), 1;
    const std::string folder = "C:\\bench\\deploy\\";
    // Starts from an empty deploy folder.
    fixture::RemoveTree(folder);
    fixture::MakeDirs(folder);
    struct {
        int type;
        const char* name;
        const char* file;
        const char* label;
    } sizes[] = {{kPayload32, "VELLUCENT2.8BF", "Vellucent2.8bf", "2 MB"},
                 {kPayload64, "VELLUCENT2(X64).8BF", "Vellucent2(X64).8bf", "20 MB"}};
    printf("### Deployment\n\n| write | runs | median | min | max |\n|---|---|---|---|---|\n");
    std::vector<std::vector<double>> ours(2), copies(2);
    for (int s = 0; s < 2; ++s) {
        // Each payload is found by its resource name and its payload type.
        HRSRC found = FindResourceA(module, sizes[s].name, MAKEINTRESOURCEA(sizes[s].type));
        // The floor copies the expanded build; the deployment expands it as it writes.
        DWORD expandedSize = 0;
        // ExpandPayload returns a heap buffer, which is copied and freed with HeapFree right away.
        // A null return ends the bench.
        BYTE* expanded = ExpandPayload((const BYTE*)LockResource(LoadResource(module, found)),
                                       SizeofResource(module, found), &expandedSize);
        if (!expanded) return printf("the stored bench payload does not expand\n"), 1;
        std::string bytes((const char*)expanded, expandedSize);
        HeapFree(GetProcessHeap(), 0, expanded);
        std::string source = "C:\\bench\\source-" + std::string(sizes[s].file);
        // The expanded bytes become the copy's source, so both sides write identical content.
        fixture::WriteFileText(source, bytes);
        // The deployment state is pointed at the module and the target folder before the timed
        // runs.
        g_deploy.module = module;
        g_deploy.compressedBuilds = 1;
        fixture::SetText(g_deploy.targetFolder, folder);
        for (int i = 0; i < runs; ++i) {
            // The plug-in is deleted before each run, so every run writes a new file.
            DeleteFileA((folder + sizes[s].file).c_str());
            g_deploy.outcome.Clear();
            double t = Now();
            DeployPayloadType(sizes[s].type);
            ours[s].push_back(Now() - t);
            // Exactly one file must be written per run, or the bench stops.
            if (g_deploy.outcome.written != 1) return printf("deployment failed\n"), 1;
            DeleteFileA((folder + "copy").c_str());
            t = Now();
            CopyFileA(source.c_str(), (folder + "copy").c_str(), FALSE);
            // The floor makes its copy as durable as the deployment makes the plug-in.
            HANDLE copy = CreateFileA((folder + "copy").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            FlushFileBuffers(copy);
            CloseHandle(copy);
            copies[s].push_back(Now() - t);
        }
        std::string a = std::string("payload deployment, ") + sizes[s].label;
        std::string b = std::string("CopyFileA and flush, ") + sizes[s].label;
        Row(a.c_str(), ours[s], "ms");
        Row(b.c_str(), copies[s], "ms");
    }
    printf("\n| comparison | runs | median | min | max | goal |\n|---|---|---|---|---|---|\n");
    Ratio("deployment with expansion / CopyFileA and flush, 2 MB", ours[0], copies[0], "at most 1.3x");
    Ratio("deployment with expansion / CopyFileA and flush, 20 MB", ours[1], copies[1], "at most 1.3x");
    printf("\n");
    FreeLibrary(module);
    fixture::RemoveTree("C:\\bench\\deploy");
    return 0;
}

// ---- where start-up goes ----
// One start-up's own parts, in a fresh process as the installer has them: the DLL search
// restriction with its system DLLs loaded ahead, the discovery, and the look for old plug-ins
// left aside. Written as three numbers to the file.
int BreakdownOnce(const char* path) {
    // Times three consecutive steps with Now and writes the three intervals, in milliseconds, to
    // the file.
    double t0 = Now();
    RestrictDllSearch(GetModuleHandleA("kernel32.dll"));
    double t1 = Now();
    g_folders.Reset();
    DiscoverFolders();
    double t2 = Now();
    CleanUpAsides();
    double t3 = Now();
    FILE* out = fopen(path, "w");
    if (!out) return 1;
    fprintf(out, "%f %f %f\n", t1 - t0, t2 - t1, t3 - t2);
    fclose(out);
    return 0;
}

// Starts this same program in breakdown-once mode for each run, so every part is timed in a fresh
// process. It waits up to 120 s for each.
int Breakdown(const char* label, int runs) {
    std::vector<double> dlls, discovery, asides;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const char* file = "C:\\bench-breakdown.txt";
    for (int i = 0; i < runs; ++i) {
        std::string command = std::string("\"") + self + "\" breakdown-once " + file;
        STARTUPINFOA si = {sizeof si};
        PROCESS_INFORMATION pi;
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
        WaitForSingleObject(pi.hProcess, 120000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        double a = 0, b = 0, c = 0;
        FILE* in = fopen(file, "r");
        // A missing file, or fewer than three numbers in it, fails the whole breakdown.
        if (!in || fscanf(in, "%lf %lf %lf", &a, &b, &c) != 3) return printf("breakdown failed\n"), 1;
        fclose(in);
        dlls.push_back(a);
        discovery.push_back(b);
        asides.push_back(c);
    }
    DeleteFileA(file);
    printf("### Where start-up goes, %s (each part in a fresh process)\n\n", label);
    printf("| part | runs | median | min | max |\n|---|---|---|---|---|\n");
    Row("DLL search restricted, system DLLs loaded ahead", dlls, "ms");
    Row("discovery: registry walks, probes, install log", discovery, "ms");
    Row("old plug-ins left aside looked for", asides, "ms");
    printf("\nThe rest of the start-up is the process, the dialog, the skin and the first paint.\n\n");
    return 0;
}

}  // namespace

// Dispatches on the first argument. Each mode checks only that enough arguments are present; RUNS
// is read with atoi.
int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "seed-big") return SeedBig(), 0;
    if (mode == "discovery" && argc > 2) return Discovery(atoi(argv[2]));
    // Every argument after RUNS is a program to start, so count is argc - 4.
    if (mode == "startup" && argc > 4) return Startup(argv[2], atoi(argv[3]), argc - 4, argv + 4);
    if (mode == "deploy" && argc > 3) return Deploy(atoi(argv[2]), argv[3]);
    if (mode == "breakdown" && argc > 3) return Breakdown(argv[2], atoi(argv[3]));
    if (mode == "breakdown-once" && argc > 2) return BreakdownOnce(argv[2]);
    fprintf(stderr, "usage: bench seed-big | discovery RUNS | startup LABEL RUNS EXE... | deploy RUNS MODULE | "
                    "breakdown LABEL RUNS\n");
    return 2;
}
