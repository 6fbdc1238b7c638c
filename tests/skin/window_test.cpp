#include "window_support.h"
#include "skin/blit.h"

// The fixture's static members are defined once here; SetUp points current at the running test and
// SetUpTestSuite fills shared.
SkinHost* SkinHost::current = nullptr;
HWND SkinHost::shared = nullptr;

namespace {

class WindowTest : public SkinHost {};

// The pattern bitmap loaded as background is 32 pixels wide; a second Attach with a new status
// rectangle replaces statusRect but keeps the font handles it created the first time.
TEST_F(WindowTest, AttachSizesTheBackBufferAndLoadsTheBackground) {
    EXPECT_EQ(kWidth, window->clientRect.right);
    EXPECT_EQ(kHeight, window->clientRect.bottom);
    ASSERT_NE(nullptr, canvas.background);
    EXPECT_EQ(32, canvas.background->width);
    EXPECT_NE(nullptr, g_skin.normalFont);
    EXPECT_NE(nullptr, g_skin.linkFont);
    HFONT font = g_skin.normalFont;
    RECT status = {0, 0, 5, 5};
    window->Attach(hwnd, kPatternId, 120, &status);  // a second Attach keeps the fonts
    EXPECT_EQ(font, g_skin.normalFont);
    EXPECT_EQ(5, canvas.statusRect.right);
}

// Element b stays active with visible set to 0, so the log shows painting checks visible alone;
// paints run in creation order a, then c.
TEST_F(WindowTest, PaintTilesTheBackgroundAndPaintsVisibleElementsInOrder) {
    std::vector<std::string> log;
    auto* a = new ProbeElement(&canvas, nullptr, &log, "a", 0);
    auto* b = new ProbeElement(&canvas, nullptr, &log, "b", 0);
    auto* c = new ProbeElement(&canvas, nullptr, &log, "c", 0);
    b->visible = 0;  // still active: painting ignores that
    PaintNow();
    EXPECT_EQ((std::vector<std::string>{"a:paint", "c:paint"}), log);
    EXPECT_EQ(0, b->paints);
    EXPECT_EQ(1, a->paints);
    EXPECT_EQ(1, c->paints);
    // The background repeats every 32 pixels from the origin: pixel (37, 45) takes pattern pixel
    // (5, 13), which is RGB(40, 104, 0x40).
    EXPECT_EQ(PatternColour(37 % 32, 45 % 32), WindowPixel(37, 45));
    // PaintEnd leaves no paint DC behind, so later drawing outside WM_PAINT cannot reach a stale
    // DC.
    EXPECT_EQ(nullptr, canvas.paintDC);
}

// Each ProbeElement's consume argument is what its HandleMouse returns; "inactive" would consume
// but is skipped, and "late" is never reached because "consumer" returns 1 first.
TEST_F(WindowTest, DispatchOffersOnlyMouseMessagesToActiveElementsUntilOneConsumes) {
    EXPECT_EQ(0, Mouse(WM_MOUSEMOVE, 1, 1));  // no elements yet
    std::vector<std::string> log;
    new ProbeElement(&canvas, nullptr, &log, "first", 0);
    auto* inactive = new ProbeElement(&canvas, nullptr, &log, "inactive", 1);
    new ProbeElement(&canvas, nullptr, &log, "consumer", 1);
    new ProbeElement(&canvas, nullptr, &log, "late", 0);
    inactive->active = 0;

    // 0x1FF and 0x20F lie just outside the accepted range 0x200 to 0x20E, and WM_PAINT is no mouse
    // message, so no element is asked and 0 comes back.
    EXPECT_EQ(0, window->DispatchMouse(hwnd, 0x1FF, 0, 0));
    EXPECT_EQ(0, window->DispatchMouse(hwnd, 0x20F, 0, 0));
    EXPECT_EQ(0, window->DispatchMouse(hwnd, WM_PAINT, 0, 0));
    EXPECT_TRUE(log.empty());
    // 0x20E (526) is the top of the range; the dispatcher returns the consuming element's 1.
    EXPECT_EQ(1, window->DispatchMouse(hwnd, 0x20E, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"first:526", "consumer:526"}), log);
    log.clear();
    EXPECT_EQ(1, Mouse(WM_MOUSEMOVE, 3, 3));
    EXPECT_EQ((std::vector<std::string>{"first:512", "consumer:512"}), log);
    // The number is taken in its low word, and the elements see that same number.
    log.clear();
    // 0x10200 has 0x200 (512) in its low word, so it is dispatched exactly as WM_MOUSEMOVE.
    EXPECT_EQ(1, window->DispatchMouse(hwnd, 0x10200, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"first:512", "consumer:512"}), log);
    EXPECT_EQ(nullptr, canvas.paintDC);
}

// The hover text is shown only up to the at sign, so every red column must lie left of
// statusRect.left plus the width of "Hi" in the back buffer's font.
TEST_F(WindowTest, StatusShowsTheHoverTextBeforeTheAtSign) {
    g_skin.statusTextColor = RGB(255, 0, 0);
    POINT red = {-1, -1};
    auto count_red_columns = [&](int* maxX) {
        int columns = 0;
        *maxX = -1;
        for (int x = canvas.statusRect.left; x < canvas.statusRect.right; ++x)
            for (int y = canvas.statusRect.top; y < canvas.statusRect.bottom; ++y)
                if (BackPixel(x, y) == RGB(255, 0, 0)) {
                    ++columns;
                    *maxX = x;
                    // The last red pixel found is kept so the same point can be checked on screen.
                    red = {x, y};
                    break;
                }
        return columns;
    };
    SIZE hello;
    GetTextExtentPoint32A(canvas.backDC, "Hi", 2, &hello);
    auto* e = new ProbeElement(&canvas, L"Hi@mail.example", nullptr, "e", 0);
    ShowStatus(e, 1);
    EXPECT_EQ(1, e->statusShown);
    int maxX;
    EXPECT_GT(count_red_columns(&maxX), 0);
    EXPECT_LT(maxX, canvas.statusRect.left + hello.cx);
    // The strip went to the window too.
    EXPECT_EQ(RGB(255, 0, 0), WindowPixel(red.x, red.y));

    // Asking again for the state shown draws nothing.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // Painting the strip blue first shows whether the repeated call draws: statusShown is already
    // 1, so the blue pixel must survive.
    FillRect(canvas.backDC, &canvas.statusRect, blue);
    DeleteObject(blue);
    ShowStatus(e, 1);
    EXPECT_EQ(RGB(0, 0, 255), BackPixel(canvas.statusRect.left, canvas.statusRect.top));
    // State 0 restores the background.
    ShowStatus(e, 0);
    EXPECT_EQ(0, count_red_columns(&maxX));
    // Hiding retiles the strip from the background: (10, 200) takes pattern pixel (10, 8), RGB(80,
    // 64, 0x40).
    EXPECT_EQ(PatternColour(10 % 32, 200 % 32), BackPixel(10, 200));

    // An element with no hover text shows nothing and keeps statusShown at 0.
    auto* silent = new ProbeElement(&canvas, nullptr, nullptr, "s", 0);
    ShowStatus(silent, 1);
    EXPECT_EQ(0, silent->statusShown);
}

// The strip shown for 250 'i' characters is compared with strips drawn here from 199, 200 and 201
// characters; only 200 may match.
TEST_F(WindowTest, StatusTextIsCutAt200Characters) {
    RECT wide = {0, 100, kWidth, 120};
    canvas.statusRect = wide;
    g_skin.statusTextColor = RGB(255, 0, 0);
    // The tiny font keeps 200 characters narrower than the 320-pixel strip, so cutting is the only
    // reason fewer appear.
    HFONT tiny = CreateSkinFont(6, 0);  // small enough that 200 characters fit the buffer
    HGDIOBJ old = SelectObject(canvas.backDC, tiny);
    SIZE s199, s200;
    std::wstring text(250, L'i');
    GetTextExtentPoint32W(canvas.backDC, text.c_str(), 199, &s199);
    GetTextExtentPoint32W(canvas.backDC, text.c_str(), 200, &s200);
    ASSERT_LT(s200.cx, kWidth);
    auto* e = new ProbeElement(&canvas, text.c_str(), nullptr, "e", 0);
    ShowStatus(e, 1);
    auto strip = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 100; y < 120; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(BackPixel(x, y));
        return pixels;
    };
    std::vector<COLORREF> shown = strip();
    // The same strip drawn with the first n characters.
    auto drawn = [&](int n) {
        // The reference strip is drawn as the status code draws it: background tiles, then
        // transparent text in the status colour at the strip's top left.
        TileBitmap(canvas.background, canvas.backDC, &wide);
        SetTextColor(canvas.backDC, g_skin.statusTextColor);
        SetBkMode(canvas.backDC, TRANSPARENT);
        TextOutW(canvas.backDC, wide.left, wide.top, text.c_str(), n);
        return strip();
    };
    EXPECT_TRUE(shown == drawn(200)) << "the strip is not the first 200 characters";
    EXPECT_FALSE(shown == drawn(199));
    EXPECT_FALSE(shown == drawn(201));
    SelectObject(canvas.backDC, old);
    DeleteObject(tiny);
}

// PaintText draws only between PaintBegin and PaintEnd; the drawn case goes through Proc, which
// passes paintText inside the cycle and must leave more than 10 black pixels.
TEST_F(WindowTest, PaintTextDrawsOnlyInsideAPaintCycle) {
    PaintNow();
    COLORREF before = WindowPixel(8, 10);
    window->PaintText(L"WWWWWWWW", 5, 5);  // no paint cycle: nothing happens
    EXPECT_EQ(before, WindowPixel(8, 10));
    paintText = L"WWWWWWWW";
    PaintNow();
    int black = 0;
    for (int x = 5; x < 40; ++x)
        for (int y = 5; y < 18; ++y) black += WindowPixel(x, y) == 0;
    EXPECT_GT(black, 10);
}

// Hiding paints the element once to clear it and sets cleared to 1 and active to 0; a second hide
// or a Repaint while cleared paints nothing, and showing paints again and clears the flag.
TEST_F(WindowTest, HiddenElementClearsOnceAndShowsAgain) {
    auto* e = new ProbeElement(&canvas, nullptr, nullptr, "e", 0);
    ShowElement(e, 0);
    EXPECT_EQ(1, e->paints);
    EXPECT_EQ(1, e->cleared);
    EXPECT_EQ(0, e->active);
    ShowElement(e, 0);
    Repaint(e);
    EXPECT_EQ(1, e->paints);
    ShowElement(e, 1);
    EXPECT_EQ(2, e->paints);
    EXPECT_EQ(0, e->cleared);
    EXPECT_EQ(1, e->active);
}

// Of 151 elements only the first 150 are registered; elements[149] holds the last one accepted.
TEST_F(WindowTest, CanvasTakesAtMost150Elements) {
    std::vector<ProbeElement*> made;
    for (int i = 0; i < 151; ++i) made.push_back(new ProbeElement(&canvas, nullptr, nullptr, "e", 0));
    EXPECT_EQ(150, canvas.elementCount);
    EXPECT_EQ(made[149], canvas.elements[149]);
    // The 151st element has to be deleted by the test.
    delete made[150];  // never registered, so the skin window does not own it
}

// A replaced font still selected into the back buffer stays a valid GDI object (GetObjectType
// non-zero) until the window is deleted; one selected nowhere is deleted at once, and
// GetObjectType then returns 0.
TEST_F(WindowTest, ReplacedFontLivesWhileTheBackBufferHoldsIt) {
    HFONT first = g_skin.normalFont;
    ReplaceNormalFont(CreateSkinFont(16, 0));
    EXPECT_EQ((DWORD)OBJ_FONT, GetObjectType(first));
    EXPECT_EQ((HGDIOBJ)first, GetCurrentObject(canvas.backDC, OBJ_FONT));
    HFONT second = g_skin.normalFont;
    ReplaceNormalFont(CreateSkinFont(13, 0));  // held by no DC: deleted at once
    EXPECT_EQ(0u, GetObjectType(second));
    delete window;
    window = nullptr;
    EXPECT_EQ(0u, GetObjectType(first));
}

// Deleting the skin window gives back every bitmap reference it and its elements took,
// with no reset of the cache to hide one.
TEST_F(WindowTest, DestructorReleasesBackgroundBackBufferAndElements) {
    // Holder holds a cache bitmap whose id packs height << 16, width and tag << 10, the scheme
    // FilledRecord uses; equal ids share one cache slot.
    class Holder : public JElement {
      public:
        Holder(JCanvas* canvas, UINT id) : JElement(canvas, nullptr), picture(id, canvas->instance, nullptr) {}
        int HandleMouse(HWND, UINT, WPARAM, LPARAM) override { return 0; }
        void Paint(HDC) override {}
        JBitmap picture;
    };
    new Holder(&canvas, (8u << 16) | 8u | (5u << 10));
    new Holder(&canvas, (8u << 16) | 8u | (5u << 10));  // the same picture, shared
    new Holder(&canvas, (9u << 16) | 9u | (6u << 10));
    int held = 0;
    // Reference counts summed over every slot give 4: the background once, the 8 x 8 picture
    // twice, the 9 x 9 picture once.
    for (int slot = 0; slot < kBitmapSlots; ++slot) held += g_bitmapCache.refCount[slot];
    EXPECT_EQ(4, held);  // background, the shared picture twice, the other once
    ASSERT_NE(nullptr, canvas.backDC);
    delete window;
    window = nullptr;
    // Every slot must drop to zero after the delete; SetUp's cache reset comes only before the
    // test.
    for (int slot = 0; slot < kBitmapSlots; ++slot) EXPECT_EQ(0, g_bitmapCache.refCount[slot]) << "slot " << slot;
    EXPECT_EQ(nullptr, canvas.backDC);
    EXPECT_EQ(nullptr, canvas.background);
    EXPECT_EQ(0, canvas.elementCount);
}

// On a window with a caption and a sizing frame the back buffer reaches the outer
// lower-right corner: the client area plus the right and the bottom border.
TEST_F(WindowTest, AttachSizesFromTheWindowRectangleOnAFramedWindow) {
    // A framed window is made here because the shared popup has no border; WS_OVERLAPPEDWINDOW
    // adds a caption and sizing frame.
    HWND framed = CreateWindowExA(0, "VellucentSkinTest", "framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40, 300, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, framed);
    RECT outer, client;
    GetWindowRect(framed, &outer);
    GetClientRect(framed, &client);
    // Half the width difference gives one side's border: a 300-wide window with a 284-wide client
    // area has a border of 8, so clientRect.right must be 292.
    int border = ((outer.right - outer.left) - client.right) / 2;
    ASSERT_GT(border, 0) << "the window has no frame";
    JCanvas other = {};
    JWindow* skin = new JWindow(&other, GetModuleHandleA(nullptr));
    RECT status = {0, 0, 10, 10};
    skin->Attach(framed, kPatternId, 120, &status);
    EXPECT_EQ(client.right + border, skin->clientRect.right);
    EXPECT_EQ(client.bottom + border, skin->clientRect.bottom);
    BITMAP buffer = {};
    // The bitmap selected into the back-buffer DC must have exactly the width and height of
    // clientRect.
    GetObjectA(GetCurrentObject(other.backDC, OBJ_BITMAP), sizeof buffer, &buffer);
    EXPECT_EQ(skin->clientRect.right, buffer.bmWidth);
    EXPECT_EQ(skin->clientRect.bottom, buffer.bmHeight);
    delete skin;
    DestroyWindow(framed);
    Pump();
}

// Outside a paint cycle an element is repainted on a window DC of its own, with the skin's
// font selected, which is given back afterwards; the canvas's paint DC stays empty.
TEST_F(WindowTest, RepaintOutsideAPaintCycleUsesAWindowDCOfItsOwn) {
    // Recorder notes, during Paint, the DC it was handed, that DC's window and its selected font.
    struct Recorder : ProbeElement {
        using ProbeElement::ProbeElement;
        void Paint(HDC hdc) override {
            ProbeElement::Paint(hdc);
            dc = hdc;
            window = WindowFromDC(hdc);
            font = (HFONT)GetCurrentObject(hdc, OBJ_FONT);
        }
        HDC dc = nullptr;
        HWND window = nullptr;
        HFONT font = nullptr;
    };
    auto* e = new Recorder(&canvas, nullptr, nullptr, "e", 0);
    ASSERT_EQ(nullptr, canvas.paintDC);
    Repaint(e);
    EXPECT_EQ(1, e->paints);
    ASSERT_NE(nullptr, e->dc);
    EXPECT_EQ(hwnd, e->window);
    EXPECT_EQ(g_skin.normalFont, e->font);
    EXPECT_EQ(nullptr, canvas.paintDC);
    // Given back: a thousand repaints leave the window's DCs as they were.
    for (int n = 0; n < 1000; ++n) Repaint(e);
    HDC dc = GetDC(hwnd);
    EXPECT_NE(nullptr, dc);
    ReleaseDC(hwnd, dc);
}

// MakeRect turns a position and size into edges: 290 + 20 gives right 310 and 100 + 12 gives
// bottom 112.
TEST(MakeRect, AddsTheSize) {
    RECT r = MakeRect(290, 100, 20, 12);
    EXPECT_EQ(290, r.left);
    EXPECT_EQ(100, r.top);
    EXPECT_EQ(310, r.right);
    EXPECT_EQ(112, r.bottom);
}

}  // namespace
