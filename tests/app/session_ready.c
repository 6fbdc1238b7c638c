/* Tells whether the test prefix's session came up whole: the desktop's shell registers its
   window list with COM once, at the end of its start-up, and when the session's desktop
   comes up before COM's service answers (as on a busy machine) it never does, so nothing
   can be opened through the shell all session long. Returns 0 once the window list
   answers, 1 when it did not by five seconds after the desktop answered a message (its
   start-up over): the session is to be started again. */
#include <windows.h>
#include <exdisp.h>
#include <stdio.h>

static int ShellAnswers(void) {
    IShellWindows* windows = NULL;
    if (FAILED(CoCreateInstance(&CLSID_ShellWindows, NULL, CLSCTX_LOCAL_SERVER, &IID_IShellWindows,
                                (void**)&windows)))
        return 0;
    windows->lpVtbl->Release(windows);
    return 1;
}

int main(void) {
    DWORD_PTR answer = 0;
    DWORD start;
    int answers = 0;
    CoInitialize(NULL);
    /* The first call for the desktop window brings the desktop up, if nothing did yet; the
       desktop answers once it runs its message loop. */
    if (!SendMessageTimeoutW(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer))
        fprintf(stderr, "session: the desktop did not answer within a minute\n");
    for (start = GetTickCount(); !(answers = ShellAnswers()) && GetTickCount() - start < 5000;)
        Sleep(100);
    if (!answers) fprintf(stderr, "session: the desktop's shell does not answer\n");
    CoUninitialize();
    return answers ? 0 : 1;
}
