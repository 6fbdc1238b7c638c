#include "app/run_log.h"

#include "discovery/path_text.h"
#include "discovery/wow64.h"
#include "install/journal.h"

RunLog g_runLog;

namespace {

// Whether the open file is a plain file of one name, at the very path asked for: no link of
// any kind (a symbolic link, a junction on the way, a second hard link to someone else's
// file) redirects what an elevated setup appends.
bool IsPlainFileAt(HANDLE file, const char* path) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) || info.nNumberOfLinks != 1 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    WCHAR actual[MAX_PATH * 2];
    DWORD length = GetFinalPathNameByHandleW(file, actual, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return length > 0 && length < MAX_PATH * 2 && FinalPathIs(actual, path);
}

}  // namespace

bool RunLog::Open(const char* path) {
    Close();
    // Opened as it is, never through a link: an existing file, or else a new one made
    // exclusively (which a link of that name, even to nothing, makes fail).
    HANDLE opened = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 2 && opened == INVALID_HANDLE_VALUE; ++attempt) {
        opened = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
            opened = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        else if (opened == INVALID_HANDLE_VALUE)
            return false;
    }
    if (opened == INVALID_HANDLE_VALUE) return false;
    if (!IsPlainFileAt(opened, path)) {
        CloseHandle(opened);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    file = opened;
    return true;
}

void RunLog::Close() {
    if (file) CloseHandle(file);
    file = nullptr;
}

void RunLog::Line(const char* text, const char* more) {
    if (!file) return;
    char line[2048];
    CopyText(line, sizeof line, text);
    AppendText(line, sizeof line, more);
    AppendText(line, sizeof line, "\r\n");
    DWORD written;
    WriteFile(file, line, (DWORD)lstrlenA(line), &written, nullptr);
}

void RunLog::Failure(const char* text, const char* what, DWORD error) {
    if (!file) return;
    char line[2048];
    CopyText(line, sizeof line, text);
    AppendText(line, sizeof line, what);
    char code[48];
    wsprintfA(code, " (error %lu: ", error);
    AppendText(line, sizeof line, code);
    char message[512] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                  0, message, sizeof message, nullptr);
    // The system's texts end with a line break.
    while (length > 0 &&
           (message[length - 1] == '\r' || message[length - 1] == '\n' || message[length - 1] == ' '))
        message[--length] = 0;
    AppendText(line, sizeof line, length ? message : "no text for this code");
    AppendText(line, sizeof line, ")");
    Line(line);
}

void RunLog::Header(const char* arguments) {
    if (!file) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char started[64];
    wsprintfA(started, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
              now.wMinute, now.wSecond);
    Line(PRODUCT_NAME " setup " PRODUCT_VERSION_FULL ", started ", started);
#ifdef _WIN64
    Line("Windows: 64-bit, a 64-bit setup");
#else
    Line(IsWow64() ? "Windows: 64-bit, a 32-bit setup" : "Windows: 32-bit");
#endif
    Line("Command line: ", arguments);
}

void LogDeployment() {
    g_deploy.fileDone = [](const char* path, DeployFailure reason, DWORD error) {
        if (reason == kDeployOk)
            g_runLog.Line("Written: ", path);
        else if (reason == kDeployDamaged)
            g_runLog.Failure("Not written, this setup is damaged (download it again): ", path, error);
        else
            g_runLog.Failure("Not written: ", path, error);
    };
    g_journal.line = [](const char* text, const char* more) { g_runLog.Line(text, more); };
    g_journal.failure = [](const char* text, const char* what, DWORD error) { g_runLog.Failure(text, what, error); };
}
