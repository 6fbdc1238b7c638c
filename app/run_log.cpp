#include "app/run_log.h"

#include "discovery/path_text.h"
#include "discovery/wow64.h"
#include <aclapi.h>

#include "deploy/folder_writer.h"
#include "install/journal.h"
#include "install/product_folder.h"

RunLog g_runLog;

namespace {

// Whether the open file is a plain file of one name: no link of any kind (a symbolic link,
// a second hard link to someone else's file) redirects what an elevated setup appends.
bool IsPlainFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1 &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace

namespace {

// Whether the open file's owner is one who may change what the setup trusts (SYSTEM,
// administrators, TrustedInstaller, whoever may change Program Files).
bool OwnedByTrusted(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    TrustedSids trusted;
    bool ok = GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor) == ERROR_SUCCESS &&
              ProgramFilesChangers(&trusted) && IsTrustedSid(owner, &trusted);
    if (descriptor) LocalFree(descriptor);
    return ok;
}

}  // namespace

bool RunLog::Open(const wchar_t* path, bool trustedOwnerOnly) {
    Close();
    // The folder is held first and must be the very one the path names, no link on the way;
    // the file is then opened or made in it, relative to its handle. A file made now and
    // refused goes again through its own handle: nothing is left where a refused log pointed.
    wchar_t full[MAX_PATH * 2], folder[MAX_PATH * 2];
    DWORD length = GetFullPathNameW(path, CountOf(full), full, nullptr);
    if (length == 0 || length >= (DWORD)CountOf(full) || full[length - 1] == '\\' ||
        !CopyText(folder, CountOf(folder), full)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const wchar_t* name = full + lstrlenW(CutAfterLast(folder, '\\'));
    HeldFolder held;
    if (!OpenHeldFolder(&held, folder, 0)) return false;
    if (!HandleIsAt(held.handle, folder)) {
        CloseHeldFolder(&held, 0);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    bool made = false;
    HANDLE opened = OpenOrMakeInHeldFolder(held, name, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                           FILE_SHARE_READ, &made);
    DWORD error = GetLastError();
    CloseHeldFolder(&held, 0);
    if (!opened) {
        SetLastError(error);
        return false;
    }
    if (!IsPlainFile(opened) || (!made && trustedOwnerOnly && !OwnedByTrusted(opened))) {
        if (made)
            DeleteAndClose(opened);
        else
            CloseHandle(opened);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    file = opened;
    // UTF-8, marked as such at its start: only a log with nothing in it yet gets the mark,
    // so that lines appended to an older log never mix encodings within one file.
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file, &size) && size.QuadPart == 0) {
        static const BYTE kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
        DWORD written;
        WriteFile(file, kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
    }
    return true;
}

void RunLog::Close() {
    if (file) CloseHandle(file);
    file = nullptr;
}

void RunLog::Line(const wchar_t* text, const wchar_t* more) {
    if (!file) return;
    wchar_t line[2048];
    // A line cut to fit still ends the line; every UTF-16 unit takes at most three bytes.
    CopyText(line, CountOf(line) - 2, text);
    AppendText(line, CountOf(line) - 2, more);
    AppendText(line, CountOf(line), L"\r\n");
    char bytes[CountOf(line) * 3];
    Utf8Text(bytes, sizeof bytes, line);
    DWORD written;
    WriteFile(file, bytes, (DWORD)lstrlenA(bytes), &written, nullptr);
}

void RunLog::Failure(const wchar_t* text, const wchar_t* what, DWORD error) {
    if (!file) return;
    wchar_t line[2048];
    CopyText(line, CountOf(line), text);
    AppendText(line, CountOf(line), what);
    wchar_t code[48];
    wsprintfW(code, L" (error %lu: ", error);
    AppendText(line, CountOf(line), code);
    wchar_t message[512] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  0, message, CountOf(message), nullptr);
    // The system's texts end with a line break.
    while (length > 0 &&
           (message[length - 1] == '\r' || message[length - 1] == '\n' || message[length - 1] == ' '))
        message[--length] = 0;
    AppendText(line, CountOf(line), length ? message : L"no text for this code");
    AppendText(line, CountOf(line), L")");
    Line(line);
}

void RunLog::Header(const wchar_t* arguments) {
    if (!file) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t started[64];
    wsprintfW(started, L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
              now.wMinute, now.wSecond);
    Line(L"" PRODUCT_NAME " setup " PRODUCT_VERSION_FULL ", started ", started);
#ifdef _WIN64
    Line(L"Windows: 64-bit, a 64-bit setup");
#else
    Line(IsWow64() ? L"Windows: 64-bit, a 32-bit setup" : L"Windows: 32-bit");
#endif
    Line(L"Command line: ", arguments);
}

void LogDeployment() {
    g_deploy.fileDone = [](const wchar_t* path, DeployFailure reason, DWORD error) {
        if (reason == kDeployOk)
            g_runLog.Line(L"Written: ", path);
        else if (reason == kDeployDamaged)
            g_runLog.Failure(L"Not written, this setup is damaged (download it again): ", path, error);
        else
            g_runLog.Failure(L"Not written: ", path, error);
    };
    g_journal.line = [](const wchar_t* text, const wchar_t* more) { g_runLog.Line(text, more); };
    g_journal.failure = [](const wchar_t* text, const wchar_t* what, DWORD error) {
        g_runLog.Failure(text, what, error);
    };
}
