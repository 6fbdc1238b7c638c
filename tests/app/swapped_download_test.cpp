// End-to-end: the download's file swapped for another before the setup opens it (started
// suspended, its file renamed and another put at its path, then let run), as a program of
// the user's could do to a setup an administrator or a deployment tool starts. Whatever the
// other file is, not one of its bytes becomes the uninstaller that later runs as SYSTEM:
// nothing is installed, the run ends with 1603 and says why, and nothing crashes.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer_driver.h"
#include "support/fixtures.h"

namespace {

const std::string kRoot = "C:\\e2e-swap";
const std::string kDownload = kRoot + "\\Downloads\\VellucentSetup.exe";
const std::string kTarget = kRoot + "\\Plug-ins\\";
const std::string kLog = kRoot + "-log\\setup.log";
const std::string kProductFolder = "C:\\Program Files\\" VENDOR_COMPANY "\\" PRODUCT_NAME "\\";

class SwappedDownload : public driver::InstallerTest {
  protected:
    void Clean() override {
        driver::CleanMachine(kRoot);
        fixture::RemoveTree(kProductFolder);
    }
};

// The file offset of a section's data and the offset of a data directory's start, read
// from the file's own headers.
struct Layout {
    const std::string& bytes;
    const IMAGE_NT_HEADERS* Nt() const {
        return (const IMAGE_NT_HEADERS*)(bytes.data() + ((const IMAGE_DOS_HEADER*)bytes.data())->e_lfanew);
    }
    DWORD SectionData(const char* name) const {
        const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(Nt());
        for (int i = 0; i < Nt()->FileHeader.NumberOfSections; ++i, ++s)
            if (strncmp((const char*)s->Name, name, 8) == 0) return s->PointerToRawData;
        return 0;
    }
    DWORD DirectoryData(int index) const {
        DWORD rva = Nt()->OptionalHeader.DataDirectory[index].VirtualAddress;
        const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(Nt());
        for (int i = 0; i < Nt()->FileHeader.NumberOfSections; ++i, ++s)
            if (rva >= s->VirtualAddress && rva < s->VirtualAddress + s->SizeOfRawData)
                return rva - s->VirtualAddress + s->PointerToRawData;
        return 0;
    }
};

// Renames the download (running or about to) aside and puts other at its path; false when
// it could not be renamed. PutBack undoes it once the process is gone.
bool Swap(const std::string& other, const std::string& renamed) {
    if (!MoveFileA(kDownload.c_str(), renamed.c_str())) return false;
    fixture::WriteFileText(kDownload, other);
    return true;
}
void PutBack(const std::string& renamed) {
    DeleteFileA(kDownload.c_str());
    MoveFileA(renamed.c_str(), kDownload.c_str());
}

// Runs the download suspended, swaps its file for other, lets it run; the exit code.
long RunSwapped(const std::string& other) {
    std::wstring command = fixture::W("\"" + kDownload + "\" /S /LOG=" + kLog + " /D=" + kTarget);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &si, &pi))
        return -1;
    const std::string renamed = kRoot + "\\Downloads\\renamed-" + std::to_string(pi.dwProcessId) + ".exe";
    bool swapped = Swap(other, renamed);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 98);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    // The setup that ran goes back to its name for the next case.
    PutBack(renamed);
    return swapped ? (long)code : -2;
}

TEST_F(SwappedDownload, NoByteOfAnotherFileBecomesTheUninstaller) {
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\Downloads"));
    const std::string setup = fixture::ReadFileText(driver::WinePath(INSTALLER_EXE));
    ASSERT_TRUE(CopyFileA(driver::WinePath(INSTALLER_EXE).c_str(), kDownload.c_str(), FALSE));
    Layout layout{setup};
    const DWORD text = layout.SectionData(".text"), rsrc = layout.SectionData(".rsrc");
    const DWORD imports = layout.DirectoryData(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(0u, text);
    ASSERT_NE(0u, rsrc);
    ASSERT_NE(0u, imports);
    auto changedAt = [&](DWORD offset) {
        std::string bytes = setup;
        bytes[offset] ^= 0x01;
        return bytes;
    };
    // The first import descriptor's name, pointed at another DLL's name text: what a
    // planted library would need.
    std::string otherImport = setup;
    {
        auto* descriptor = (IMAGE_IMPORT_DESCRIPTOR*)&otherImport[imports];
        auto* next = descriptor + 1;
        ASSERT_NE(0u, next->Name);
        std::swap(descriptor->Name, next->Name);
    }
    struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"a byte of its code", changedAt(text + 0x100)},
        {"its import table", otherImport},
        {"a byte of its resources", changedAt(rsrc + 0x40)},
        {"a tail appended", setup + std::string(512, 'T')},
        {"a 100-byte file", setup.substr(0, 100)},
        {"an exact copy, but another file", setup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteFileA(kLog.c_str());
        EXPECT_EQ(1603, RunSwapped(c.bytes)) << fixture::ReadFileText(kLog);
        EXPECT_FALSE(fixture::Exists(kProductFolder + "uninstall.exe"));
        EXPECT_FALSE(fixture::Exists(kTarget));
        EXPECT_NE(std::string::npos,
                  fixture::ReadFileText(kLog).find("this setup's own file is not the program "
                                                   "that runs"))
            << fixture::ReadFileText(kLog);
    }
    // Left alone, the same download installs, and its uninstaller is its very bytes.
    driver::SilentRun run = driver::RunWatched("\"" + kDownload + "\" /S /D=" + kTarget, 60000);
    EXPECT_EQ(0, run.exitCode);
    EXPECT_TRUE(driver::SameBytes(setup, fixture::ReadFileText(kProductFolder + "uninstall.exe")));
}

// INSTALL in the dialog of a swapped download says what happened and installs nothing.
TEST_F(SwappedDownload, TheDialogSaysSoAndInstallsNothing) {
    ASSERT_TRUE(fixture::MakeDirs(kRoot + "\\Downloads"));
    ASSERT_TRUE(CopyFileA(driver::WinePath(INSTALLER_EXE).c_str(), kDownload.c_str(), FALSE));
    const std::string renamed = kRoot + "\\Downloads\\renamed.exe";
    bool swapped = false;
    ASSERT_TRUE(app.Start(kDownload, 20000, "/D=" + kTarget, [&] {
        swapped = Swap(fixture::ReadFileText(driver::WinePath(INSTALLER_EXE)) + "tail", renamed);
    }));
    ASSERT_TRUE(swapped);
    app.Click(375 + 30, 271 + 9);
    HWND box = app.WaitForOtherDialog(10000);
    ASSERT_NE(nullptr, box);
    std::string message = driver::WindowText(GetDlgItem(box, 0xFFFF));
    EXPECT_NE(std::string::npos, message.find("its own file was replaced or changed after it was started"))
        << message;
    app.Kill();
    // The pointer leaves INSTALL's place: the next test's dialog comes up under it.
    SetCursorPos(0, 0);
    PutBack(renamed);
    EXPECT_FALSE(fixture::Exists(kTarget));
    EXPECT_FALSE(fixture::Exists(kProductFolder + "uninstall.exe"));
}

}  // namespace
