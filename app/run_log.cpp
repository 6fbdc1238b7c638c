#include "app/run_log.h"

#include "deploy/journal.h"
#include "discovery/path_text.h"
#include "discovery/wow64.h"

RunLog g_runLog;

bool RunLog::Open(const char* path) {
    Close();
    HANDLE opened = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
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
        else
            g_runLog.Failure("Not written: ", path, error);
    };
    g_journal.line = [](const char* text, const char* more) { g_runLog.Line(text, more); };
    g_journal.failure = [](const char* text, const char* what, DWORD error) { g_runLog.Failure(text, what, error); };
}
