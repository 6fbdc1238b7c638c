/*
 * Serves one IAccessible object for the skinned dialog's client area, whose children are numbered
 * skin items from 1 to kItemCount. AnswerGetObject loads oleacc and oleaut32 on first use, binds
 * the object to the dialog and hands it over through LresultFromObject. Each IAccessible method
 * reads the live dialog state (g_dialog, ItemVisible, ItemRect, SkinFocus) for every call instead
 * of keeping a copy. DisconnectAccessible clears the dialog handle, after which every method
 * answers CO_E_OBJNOTCONNECTED. The Announce functions raise WinEvents against OBJID_CLIENT with
 * an item id as child, so readers query that child again.
 */
#include "dialog/accessible.h"

#include <oleacc.h>

#include "deploy/system_library.h"
#include "dialog/dialog_state.h"
#include "dialog/main_dialog.h"
#include "dialog/shell_calls.h"
#include "dialog/skin_focus.h"
#include "discovery/path_text.h"
#include "skin/anchor.h"
#include "skin/selector.h"

namespace {

// Defined here: mingw's oleacc import library resolves IID_IAccessible to a jump stub.
const IID kIAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// Interface ids that QueryInterface accepts and that the parent and list objects are requested as.
const IID kIDispatch = {0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// oleacc and oleaut32, from the system folder, on first use.
struct AccessCalls {
    decltype(&LresultFromObject) lresultFromObject;
    decltype(&CreateStdAccessibleObject) createStd;
    decltype(&SysAllocString) allocString;
    bool Load() {
        if (lresultFromObject) return true;
        // Both DLLs come from the system folder by full path; a missing DLL or export leaves its
        // pointer null and Load returns false.
        HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll"), automation = LoadSystemLibrary(L"oleaut32.dll");
        lresultFromObject = (decltype(lresultFromObject))(void*)GetProcAddress(oleacc, "LresultFromObject");
        createStd = (decltype(createStd))(void*)GetProcAddress(oleacc, "CreateStdAccessibleObject");
        allocString = (decltype(allocString))(void*)GetProcAddress(automation, "SysAllocString");
        return lresultFromObject && createStd && allocString;
    }
} g_calls;

// Every string handed out is a new BSTR, which the caller frees under COM rules.
BSTR Text(const wchar_t* text) { return g_calls.allocString(text); }

// Indexed by id - kItemInstall, so kItemInstall, kItemCancel and kItemFinish must be consecutive
// and in this order.
const wchar_t* const kButtonWords[] = {L"INSTALL", L"CANCEL", L"FINISH"};

// The child id a VARIANT names: 0 for the object itself, -1 for none that exists.
long ChildOf(const VARIANT& child) {
    // Example: VT_I4 with 0 gives 0 (self); kItemCount + 1, a negative value or a non-VT_I4
    // variant gives -1.
    if (child.vt != VT_I4) return -1;
    return child.lVal >= 0 && child.lVal <= kItemCount ? child.lVal : -1;
}

// The client area's object. One per process, its lifetime the process's: reference counts
// are kept for the callers' sake only. Once the dialog is gone it answers nothing but that
// it is no longer connected, whoever still holds it.
class DialogAccessible : public IAccessible {
  public:
    HWND dialog = nullptr;
    // Starts at 1 for the static instance; Release never frees it, since the object lives as long
    // as the process.
    LONG references = 1;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, kIUnknown) || IsEqualIID(iid, kIDispatch) || IsEqualIID(iid, kIAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&references); }
    ULONG STDMETHODCALLTYPE Release() override { return (ULONG)InterlockedDecrement(&references); }

    // IDispatch: no type information; screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE
    Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *parent = nullptr;
        // The parent is the standard object of the dialog's own window.
        return g_calls.createStd(dialog, OBJID_WINDOW, kIDispatch, (void**)parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *count = kItemCount;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *out = nullptr;
        long id = ChildOf(child);
        // Self and unknown ids are refused; for the simple elements S_FALSE with a null object
        // tells the caller to address them by id through this object.
        if (id <= 0) return E_INVALIDARG;
        // The list is a window of its own with its own object; the rest are simple elements.
        if (id == kItemList)
            return g_calls.createStd(GetDlgItem(dialog, kTargetList), OBJID_WINDOW, kIDispatch, (void**)out);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *name = nullptr;
        long id = ChildOf(child);
        wchar_t text[400] = L"";
        switch (id) {
            case CHILDID_SELF:
                // The empty wide prefix makes the adjacent narrow macro literals join into one
                // wide string.
                CopyText(text, CountOf(text), L"" PRODUCT_NAME " setup");
                break;
            case kItemLink:
                CopyText(text, CountOf(text), L"" VENDOR_SITE_HOST);
                break;
            case kItemCheckbox: {
                // The checkbox is named by the first component selector's label; it stays empty
                // when that element is absent.
                auto* box = static_cast<JSelector*>(g_dialog.elements[kSlotFirstComponent]);
                if (box) CopyText(text, CountOf(text), box->labelText);
                break;
            }
            case kItemList:
                CopyText(text, CountOf(text), kPromptText);
                break;
            case kItemInstall:
            case kItemCancel:
            case kItemFinish:
                CopyText(text, CountOf(text), kButtonWords[id - kItemInstall]);
                break;
            case kItemBadge32:
                CopyText(text, CountOf(text), L"32-bit build");
                break;
            case kItemBadge64:
                CopyText(text, CountOf(text), L"64-bit build");
                break;
            case kItemPrompt:
                CopyText(text, CountOf(text), kPromptText);
                break;
            case kItemStatus:
                StatusText(text, CountOf(text));
                break;
            case kItemCompletion:
                // The three completion lines are joined with single spaces after their leading
                // spaces are skipped: "  Done." and " Close" give "Done. Close".
                for (int line = 0; line < 3; ++line) {
                    const wchar_t* words = kCompletionLines[line];
                    while (*words == ' ')
                        ++words;
                    if (line) AppendText(text, CountOf(text), L" ");
                    AppendText(text, CountOf(text), words);
                }
                break;
            default:
                // Reached for -1 and for any id without a case above.
                return E_INVALIDARG;
        }
        *name = Text(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *value = nullptr;
        long id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        // Only the link has a value: the help address.
        if (id == kItemLink) {
            *value = Text(L"" VENDOR_HELP_URL);
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *description = nullptr;
        return ChildOf(child) < 0 ? E_INVALIDARG : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        long id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        role->vt = VT_I4;
        switch (id) {
            case CHILDID_SELF:
                role->lVal = ROLE_SYSTEM_CLIENT;
                break;
            case kItemLink:
                role->lVal = ROLE_SYSTEM_LINK;
                break;
            case kItemCheckbox:
                role->lVal = ROLE_SYSTEM_CHECKBUTTON;
                break;
            case kItemList:
                role->lVal = ROLE_SYSTEM_COMBOBOX;
                break;
            case kItemInstall:
            case kItemCancel:
            case kItemFinish:
                role->lVal = ROLE_SYSTEM_PUSHBUTTON;
                break;
            default:
                role->lVal = ROLE_SYSTEM_STATICTEXT;
                break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        long id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        long bits = 0;
        if (id == CHILDID_SELF) {
            bits = STATE_SYSTEM_FOCUSABLE;
        } else {
            if (!ItemVisible(id)) bits |= STATE_SYSTEM_INVISIBLE;
            // Ids up to kItemFinish are the interactive items, either focusable or unavailable and
            // possibly focused; every later id is read-only text. The item numbering must keep
            // that split.
            if (id <= kItemFinish) {
                if (ItemFocusable(id))
                    bits |= STATE_SYSTEM_FOCUSABLE;
                else
                    bits |= STATE_SYSTEM_UNAVAILABLE;
                if (SkinFocus(dialog) == id) bits |= STATE_SYSTEM_FOCUSED;
            } else {
                bits |= STATE_SYSTEM_READONLY;
            }
            if (id == kItemLink) {
                bits |= STATE_SYSTEM_LINKED;
                auto* link = static_cast<JAncor*>(g_dialog.elements[kSlotAnchor]);
                if (link && link->visited) bits |= STATE_SYSTEM_TRAVERSED;
            }
            if (id == kItemCheckbox) {
                JElement* box = g_dialog.elements[kSlotFirstComponent];
                // A value of 2 or more counts as checked; get_accDefaultAction uses the same
                // threshold to choose Uncheck.
                if (box && box->GetValue() >= 2) bits |= STATE_SYSTEM_CHECKED;
            }
        }
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *help = nullptr;
        return ChildOf(child) < 0 ? E_INVALIDARG : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *file = nullptr;
        *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *shortcut = nullptr;
        return ChildOf(child) < 0 ? E_INVALIDARG : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        int item = SkinFocus(dialog);
        if (item == kItemNone) {
            // No skinned item has focus: self is reported when a window of this thread holds
            // keyboard focus, else VT_EMPTY means none.
            focus->vt = GetFocus() ? VT_I4 : VT_EMPTY;
            focus->lVal = CHILDID_SELF;
        } else {
            focus->vt = VT_I4;
            focus->lVal = item;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        selection->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        *action = nullptr;
        long id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        const wchar_t* words = nullptr;
        if (id == kItemLink) words = L"Jump";
        if (id == kItemCheckbox) {
            JElement* box = g_dialog.elements[kSlotFirstComponent];
            words = box && box->GetValue() >= 2 ? L"Uncheck" : L"Check";
        }
        if (id == kItemList) words = L"Open";
        if (id == kItemInstall || id == kItemCancel || id == kItemFinish) words = L"Press";
        if (!words) return S_FALSE;
        *action = Text(words);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        long id = ChildOf(child);
        // Self, or a call without SELFLAG_TAKEFOCUS, gives S_FALSE; an invalid id gives
        // E_INVALIDARG.
        if (id <= 0 || !(flags & SELFLAG_TAKEFOCUS)) return id < 0 ? E_INVALIDARG : S_FALSE;
        if (!ItemFocusable(id)) return S_FALSE;
        SetSkinFocus(dialog, id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        long id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        RECT r;
        if (id == CHILDID_SELF)
            GetClientRect(dialog, &r);
        else if (!ItemRect(id, &r))
            return S_FALSE;
        // Both corners go from client to screen coordinates, which accessible locations use.
        MapWindowPoints(dialog, nullptr, (POINT*)&r, 2);
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        end->vt = VT_EMPTY;
        long id = ChildOf(start);
        if (id < 0) return E_INVALIDARG;
        long next = -1;
        // Navigation follows id order: previous from 1 or next from kItemCount gives S_FALSE, as
        // do left, right and any other direction.
        if (id == CHILDID_SELF && direction == NAVDIR_FIRSTCHILD) next = 1;
        if (id == CHILDID_SELF && direction == NAVDIR_LASTCHILD) next = kItemCount;
        if (id > 0 && (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) && id < kItemCount)
            next = id + 1;
        if (id > 0 && (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) && id > 1) next = id - 1;
        if (next < 0) return S_FALSE;
        end->vt = VT_I4;
        end->lVal = next;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        POINT p = {x, y};
        ScreenToClient(dialog, &p);
        RECT client;
        GetClientRect(dialog, &client);
        found->vt = VT_EMPTY;
        if (!PtInRect(&client, p)) return S_FALSE;
        found->vt = VT_I4;
        found->lVal = CHILDID_SELF;
        // Later ids win where rectangles overlap; a point in the client area but in no visible
        // item gives self.
        for (long id = 1; id <= kItemCount; ++id) {
            RECT r;
            if (ItemVisible(id) && ItemRect(id, &r) && PtInRect(&r, p)) found->lVal = id;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!dialog) return CO_E_OBJNOTCONNECTED;
        long id = ChildOf(child);
        if (id < 0) return E_INVALIDARG;
        // Nothing while a message box or the folder picker has the dialog disabled.
        if (!IsWindowEnabled(dialog)) return DISP_E_MEMBERNOTFOUND;
        // Through the dialog's own thread, in its order, as the mouse does.
        return id > 0 && SendMessageW(dialog, WM_SKINACTIVATE, (WPARAM)id, 0) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
        // Names and values cannot be set, but a disconnected object still says so first.
        return dialog ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
        return dialog ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
    }

  private:
    static void StatusText(wchar_t* text, int capacity) {
        text[0] = 0;
        const JElement* shown = g_dialog.canvas.statusOf;
        if (!shown) return;
        // What the strip shows of the hover text, cut to the buffer.
        int length = StatusTextLength(shown);
        // The count includes the terminator: length 10 with capacity 400 copies all 10 characters;
        // length 500 copies 399 and stops.
        lstrcpynW(text, shown->hoverText, length + 1 < capacity ? length + 1 : capacity);
    }
} g_accessible;

}  // namespace

LRESULT AnswerGetObject(HWND dialog, WPARAM flags, LPARAM objectId) {
    // The object is handed over through COM, which this thread needs for that.
    if ((LONG)objectId != OBJID_CLIENT || !StartCom() || !g_calls.Load()) return 0;
    // The handle is stored on every request, which reconnects the one object to the current
    // dialog.
    g_accessible.dialog = dialog;
    return g_calls.lresultFromObject(kIAccessible, flags, static_cast<IAccessible*>(&g_accessible));
}

void DisconnectAccessible() {
    if (!g_accessible.dialog) return;
    // Cleared before disconnecting, so any call that arrives during or after it answers
    // CO_E_OBJNOTCONNECTED.
    g_accessible.dialog = nullptr;
    // Callers in other processes are cut off; their next call fails in COM.
    auto disconnect = SystemProc<HRESULT(WINAPI*)(IUnknown*, DWORD)>(L"ole32.dll", "CoDisconnectObject");
    if (disconnect) disconnect(static_cast<IAccessible*>(&g_accessible), 0);
}

void AnnounceStatusChange(HWND dialog) {
    // The child is the status item, so readers fetch its name again, which StatusText builds from
    // the current hover text.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, dialog, OBJID_CLIENT, kItemStatus);
}

void AnnounceShown(HWND dialog, int item, bool shown) {
    NotifyWinEvent(shown ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, dialog, OBJID_CLIENT, item);
}
