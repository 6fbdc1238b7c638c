/*
 * Drives the skin's button, anchor and selector elements on the SkinHost canvas through window
 * mouse messages. Mouse returns whether an element took the message, TakeCommands collects the
 * command ids posted meanwhile, and BackPixel and WindowPixel read the back buffer and the window
 * after painting. Elements are made with new on the canvas; tests clear active, and sometimes
 * visible, on one they are done with before making the next in the same place, and one made on the
 * stack is taken off by decrementing canvas.elementCount. The selector's picker popup runs a modal
 * loop of its own, so those tests set a thread timer whose callback, DrivePicker, finds the popup,
 * copies its painted pixels and posts the scripted click.
 */
#include "skin/anchor.h"
#include "skin/blit.h"
#include "skin/button.h"
#include "skin/selector.h"
#include "window_support.h"

#include <functional>
#include <memory>

namespace {

// A face of 20 x 10 whose pixel (x, y) is RGB(200, x, y): never white.
const UINT kFaceId = (10u << 16) | 20u | (1u << 10);
// A checkbox strip of four 13 x 13 frames in distinct colours.
const UINT kStripId = (13u << 16) | 52u | (2u << 10);
// Distinct colours let one window pixel tell which frame a selector shows.
const COLORREF kFrameColours[] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)};

class ElementTest : public SkinHost {
protected:
    void SetUp() override {
        SkinHost::SetUp();
        // Made before any element, so elements asking for kFaceId and kStripId draw these
        // pictures: face pixel (x, y) reads back as RGB(200, x, y).
        face = FilledRecord(20, 10, [](int x, int y) { return RGB(200, x, y); }, 1);
        strip = FilledRecord(52, 13, [](int x, int) { return kFrameColours[x / 13]; }, 2);
    }
    void TearDown() override {
        face.reset();
        strip.reset();
        SkinHost::TearDown();
    }
    JButton* MakeButton(int command, int x = 100, int y = 50) {
        // A zero-size rectangle: the button sizes itself from its 20 x 10 face plus its press
        // shift, reaching 121 x 61 from (100, 50).
        RECT at = MakeRect(x, y, 0, 0);
        return new JButton(&canvas, L"Button", &at, kFaceId, kFaceId, command, nullptr, nullptr);
    }
    JSelector* MakeSelector(int min, int max, int flags = 0, int x = 50, int y = 60) {
        RECT r = {x, y, 20, 12};
        return new JSelector(&canvas, L"Box", &r, kStripId, 0x80148000, L"Label", min, max, 2000, flags, L"Vellucent");
    }
    std::unique_ptr<JBitmap> face, strip;  // keep the cache entries the elements share
};

// A pressed face of its own means no shift; without one the button still works.
TEST_F(ElementTest, ButtonWithAnotherPressedFaceDoesNotShiftAndOneWithoutStillFires) {
    RECT at = MakeRect(100, 50, 0, 0);
    // A pressed image other than the face means no shift: the rectangle is exactly the 20 x 10
    // face, right 120 and bottom 60.
    auto* distinct = new JButton(&canvas, L"Two faces", &at, kFaceId, kStripId, 219, nullptr, nullptr);
    EXPECT_EQ(0, distinct->pressShift);
    EXPECT_EQ(120, distinct->rect.right);
    EXPECT_EQ(60, distinct->rect.bottom);
    // Switched off before the second button is tried.
    distinct->active = 0;
    RECT at2 = MakeRect(150, 100, 0, 0);
    auto* plain = new JButton(&canvas, L"No pressed face", &at2, kFaceId, 0, 220, nullptr, nullptr);
    EXPECT_EQ(nullptr, plain->pressedImage);
    EXPECT_EQ(0, Mouse(WM_LBUTTONDOWN, 155, 105));  // a press is seen, not taken
    EXPECT_EQ(1, Mouse(WM_LBUTTONUP, 155, 105));
    EXPECT_EQ(std::vector<int>{220}, TakeCommands());
}

TEST_F(ElementTest, ButtonSizeIncludesThePressShift) {
    JButton* b = MakeButton(219);
    EXPECT_EQ(1, b->pressShift);
    EXPECT_EQ(121, b->rect.right);
    EXPECT_EQ(61, b->rect.bottom);
}

TEST_F(ElementTest, ButtonFiresOnReleaseAfterAPressInside) {
    MakeButton(219);
    // The press returns 0 yet presses the button: the pressed face puts its pixel (5, 5) at (106,
    // 56), where the normal face has (6, 6).
    EXPECT_EQ(0, Mouse(WM_LBUTTONDOWN, 105, 55));
    EXPECT_EQ(RGB(200, 5, 5), BackPixel(106, 56));  // pressed face, one pixel right and down
    EXPECT_EQ(1, Mouse(WM_LBUTTONUP, 105, 55));
    EXPECT_EQ(RGB(200, 6, 6), BackPixel(106, 56));  // normal face again
    EXPECT_EQ(std::vector<int>{219}, TakeCommands());
    EXPECT_EQ(0, Mouse(WM_LBUTTONUP, 105, 55));  // Released acts as Idle
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ElementTest, ButtonPressDroppedByMovingOut) {
    JButton* b = MakeButton(219);
    Mouse(WM_LBUTTONDOWN, 105, 55);
    // Leaving the rectangle drops the press back to Idle and redraws the normal face, without
    // taking the move.
    EXPECT_EQ(0, Mouse(WM_MOUSEMOVE, 150, 150));
    EXPECT_EQ(JButton::Idle, b->state);
    EXPECT_EQ(RGB(200, 6, 6), BackPixel(106, 56));
    Mouse(WM_MOUSEMOVE, 105, 55);  // moving back in does not press again
    EXPECT_EQ(0, Mouse(WM_LBUTTONUP, 105, 55));
    EXPECT_TRUE(TakeCommands().empty());
}

// Only points strictly between the edges count: x 100 and 121 and y 50 and 61 are outside, while
// (101, 51) and (120, 60) are inside.
TEST_F(ElementTest, ButtonHitTestIsStrict) {
    JButton* b = MakeButton(219);
    struct {
        int x, y;
        bool inside;
    } points[] = {{100, 55, false}, {105, 50, false}, {101, 51, true}, {120, 60, true}, {121, 55, false}, {105, 61, false}};
    for (const auto& p : points) {
        Mouse(WM_LBUTTONDOWN, p.x, p.y);
        EXPECT_EQ(p.inside ? JButton::Pressed : JButton::Idle, b->state) << p.x << "," << p.y;
        Mouse(WM_LBUTTONUP, p.x, p.y);
        // Forced back to Idle so each point starts from the same state whatever the release did.
        b->state = JButton::Idle;
    }
    // Drains the commands posted by the two inside points.
    TakeCommands();
}

TEST_F(ElementTest, ButtonWithoutCommandPostsNothing) {
    MakeButton(0);
    Mouse(WM_LBUTTONDOWN, 105, 55);
    // The release is still taken with command 0; it posts nothing.
    EXPECT_EQ(1, Mouse(WM_LBUTTONUP, 105, 55));
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ElementTest, HiddenButtonPaintsTheBackgroundOverItsRectangle) {
    JButton* b = MakeButton(219);
    PaintNow();
    // Face pixel (3, 2) before hiding.
    EXPECT_EQ(RGB(200, 3, 2), WindowPixel(103, 52));
    ShowElement(b, 0);
    // Once hidden, the background pattern shows over the whole rectangle, including the
    // press-shift column at x 120.
    EXPECT_EQ(PatternColour(103 % 32, 52 % 32), WindowPixel(103, 52));
    EXPECT_EQ(PatternColour(120 % 32, 60 % 32), WindowPixel(120, 60));
}

TEST_F(ElementTest, PictureModeDrawsStraightOntoTheWindow) {
    JButton* b = MakeButton(1);
    // In picture mode the face goes to the window; the back buffer is painted green first to show
    // the face is not copied there.
    b->pictureMode = 1;
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT area = b->rect;
    FillRect(canvas.backDC, &area, green);
    DeleteObject(green);
    Repaint(b);
    EXPECT_EQ(RGB(200, 7, 3), WindowPixel(107, 53));
    EXPECT_NE(RGB(200, 7, 3), BackPixel(107, 53));  // not composed in the back buffer
}

TEST_F(ElementTest, AnchorHitAreaGrowsWithItsFirstPaint) {
    RECT at = MakeRect(60, 20, 0, 0);
    // Made with a zero-size rectangle, the anchor is hit only at its own point (60, 20) until its
    // first paint measures the link text.
    auto* a = new JAncor(&canvas, L"Visit quillane.example", &at, L"www.quillane.example", 1029);
    EXPECT_EQ(1, Mouse(WM_MOUSEMOVE, 60, 20));
    EXPECT_EQ(0, Mouse(WM_MOUSEMOVE, 61, 20));
    PaintNow();
    ASSERT_GT(a->linkRect.right, 61);
    // After the paint, the right and bottom edges of linkRect count as inside; one pixel beyond
    // does not.
    EXPECT_EQ(1, Mouse(WM_MOUSEMOVE, a->linkRect.right, a->linkRect.bottom));
    EXPECT_EQ(0, Mouse(WM_MOUSEMOVE, a->linkRect.right + 1, a->linkRect.bottom));
    // A release over the link is not taken; the press is, marking the anchor visited and posting
    // its command.
    EXPECT_EQ(0, Mouse(WM_LBUTTONUP, 62, 22));
    EXPECT_EQ(0, a->visited);
    EXPECT_EQ(1, Mouse(WM_LBUTTONDOWN, 62, 22));
    EXPECT_EQ(1, a->visited);
    EXPECT_EQ(std::vector<int>{1029}, TakeCommands());
}

// Over the link: the hand cursor and the status text; once pressed, the next paint draws
// the link in the visited colour instead of the link colour.
TEST_F(ElementTest, AnchorShowsCursorAndStatusAndRepaintsVisited) {
    RECT at = MakeRect(60, 20, 0, 0);
    auto* a = new JAncor(&canvas, L"Visit quillane.example", &at, L"www.quillane.example", 1029);
    PaintNow();
    // Counts window pixels of one colour inside linkRect, to tell which colour the text was drawn
    // in.
    auto count = [&](COLORREF colour) {
        int n = 0;
        for (int y = a->linkRect.top; y < a->linkRect.bottom; ++y)
            for (int x = a->linkRect.left; x < a->linkRect.right; ++x) n += WindowPixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(kLinkColour), 0);
    EXPECT_EQ(0, count(kVisitedColour));
    if (!g_skin.linkCursor) g_skin.linkCursor = LoadCursor(nullptr, IDC_HAND);  // this module has no cursor 120
    // The arrow first, so the switch to the link cursor on the move is seen.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(1, Mouse(WM_MOUSEMOVE, 62, 22));
    EXPECT_EQ(g_skin.linkCursor, GetCursor());
    EXPECT_EQ(1, a->statusShown);
    EXPECT_EQ(1, Mouse(WM_LBUTTONDOWN, 62, 22));
    // The press marks the anchor visited, so the next paint draws every link pixel in the visited
    // colour.
    PaintNow();
    EXPECT_GT(count(kVisitedColour), 0);
    EXPECT_EQ(0, count(kLinkColour));
    // Moving away from the link is not taken and hides the status text again.
    EXPECT_EQ(0, Mouse(WM_MOUSEMOVE, 5, 5));
    EXPECT_EQ(0, a->statusShown);
    TakeCommands();
}

TEST_F(ElementTest, AnchorWithoutCommandConsumesThePress) {
    RECT at = MakeRect(60, 20, 0, 0);
    auto* a = new JAncor(&canvas, nullptr, &at, L"link", 0);
    // With no command the press is still taken and marks the anchor visited; nothing is posted.
    EXPECT_EQ(1, Mouse(WM_LBUTTONDOWN, 60, 20));
    EXPECT_EQ(1, a->visited);
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ElementTest, AnchorLeavesTheTextColourBlack) {
    RECT at = MakeRect(0, 0, 0, 0);
    JAncor a(&canvas, nullptr, &at, L"link", 0);
    // A white surface of its own, with a green text colour set beforehand, to see what Paint
    // leaves selected.
    Surface dest(80, 30, RGB(255, 255, 255));
    HGDIOBJ before = GetCurrentObject(dest.dc, OBJ_FONT);
    SetTextColor(dest.dc, RGB(0, 200, 0));
    SetBkMode(dest.dc, TRANSPARENT);
    a.Paint(dest.dc);
    // Paint leaves black as the text colour rather than the green set before, and restores the
    // original font, while the text itself still shows in kLinkColour.
    EXPECT_EQ(0u, GetTextColor(dest.dc));
    EXPECT_EQ(before, GetCurrentObject(dest.dc, OBJ_FONT));
    int blue = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) blue += dest.At(x, y) == kLinkColour;
    EXPECT_GT(blue, 5);
    canvas.elementCount--;  // a lives on the stack: take it off the canvas again
}

// A left press steps up and a right press steps down: for 0..3, left from 3 wraps to 0 and right
// from 0 wraps to 3; the 2..5 rows pin both directions from either end.
TEST_F(ElementTest, PlainSelectorStepsAndWraps) {
    struct {
        int min, max, start;
        UINT message;
        int expected;
    } cases[] = {
        {0, 3, 0, WM_LBUTTONDOWN, 1}, {0, 3, 3, WM_LBUTTONDOWN, 0}, {0, 3, 0, WM_RBUTTONDOWN, 3},
        {2, 5, 5, WM_LBUTTONDOWN, 2}, {2, 5, 2, WM_RBUTTONDOWN, 1},
    };
    for (const auto& c : cases) {
        JSelector* s = MakeSelector(c.min, c.max);
        s->value = c.start;
        EXPECT_EQ(1, Mouse(c.message, 55, 65));
        EXPECT_EQ(c.expected, s->value) << c.min << ".." << c.max << " from " << c.start;
        // Each step posts the selector's command 2000.
        EXPECT_EQ(std::vector<int>{2000}, TakeCommands());
        // Switched off so the next case's selector at the same place takes the clicks.
        s->active = 0;
    }
}

// A press shows a passing frame and the release settles: from 2, left shows 3 and right shows 1,
// both settling at 0; from 0, left shows 1 and right 3, both settling at 2. Only the release posts
// a command.
TEST_F(ElementTest, TwoStepCheckboxTable) {
    struct {
        int start;
        UINT press, release;
        int pressed, rest;
    } cases[] = {
        {2, WM_LBUTTONDOWN, WM_LBUTTONUP, 3, 0},
        {2, WM_RBUTTONDOWN, WM_RBUTTONUP, 1, 0},
        {0, WM_LBUTTONDOWN, WM_LBUTTONUP, 1, 2},
        {0, WM_RBUTTONDOWN, WM_RBUTTONUP, 3, 2},
    };
    for (const auto& c : cases) {
        // A max of -3 makes a two-step checkbox over values 0 to 3.
        JSelector* s = MakeSelector(0, -3);
        ASSERT_EQ(1, s->twoStep);
        s->value = c.start;
        // The press at the frame's top-left corner (50, 60) is taken.
        EXPECT_EQ(1, Mouse(c.press, 50, 60));
        EXPECT_EQ(c.pressed, s->value);
        // The window shows the new frame at once.
        EXPECT_EQ(kFrameColours[c.pressed], WindowPixel(55, 65));
        EXPECT_TRUE(TakeCommands().empty());
        EXPECT_EQ(1, Mouse(c.release, 63, 73));  // the far corner is inside too
        EXPECT_EQ(c.rest, s->value);
        EXPECT_EQ(kFrameColours[c.rest], WindowPixel(55, 65));
        EXPECT_EQ(std::vector<int>{2000}, TakeCommands());
        s->active = 0;
    }
}

// Windows reports a double click as press, release, double click, release: the checkbox
// toggles once, and posts one command.
TEST_F(ElementTest, ADoubleClickTogglesTheCheckboxOnce) {
    JSelector* s = MakeSelector(0, -3);
    s->value = 2;
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) Mouse(message, 55, 65);
    EXPECT_EQ(0, s->value);
    EXPECT_EQ(std::vector<int>{2000}, TakeCommands());
}

// The frame (13 x 13 at 50, 60) takes its edges, and no point one pixel beyond them.
TEST_F(ElementTest, APressOnePixelOutsideTheFrameIsNotTaken) {
    JSelector* s = MakeSelector(0, -3);
    s->value = 2;
    // Each point lies one pixel beyond an edge: left 49, right 64, top 59, bottom 74.
    for (POINT p : {POINT{49, 65}, POINT{64, 65}, POINT{55, 59}, POINT{55, 74}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(0, Mouse(WM_LBUTTONDOWN, p.x, p.y));
        EXPECT_EQ(2, s->value);
    }
    // The edge points themselves, x 50 and 63 and y 60 and 73, are taken and step 2 to 3.
    for (POINT p : {POINT{50, 65}, POINT{63, 65}, POINT{55, 60}, POINT{55, 73}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Reset each time so every accepted press shows the same step.
        s->value = 2;
        EXPECT_EQ(1, Mouse(WM_LBUTTONDOWN, p.x, p.y));
        EXPECT_EQ(3, s->value);
    }
    TakeCommands();
}

TEST_F(ElementTest, TwoStepPressMovedOutKeepsTheOldState) {
    JSelector* s = MakeSelector(0, -3);
    s->value = 2;
    Mouse(WM_LBUTTONDOWN, 55, 65);
    // Moving out of the frame is not taken and leaves the old value 2.
    EXPECT_EQ(0, Mouse(WM_MOUSEMOVE, 200, 150));
    EXPECT_EQ(2, s->value);
    // The release outside is not taken and posts nothing.
    EXPECT_EQ(0, Mouse(WM_LBUTTONUP, 200, 150));
    EXPECT_EQ(2, s->value);
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(ElementTest, SelectorDrawsFrameAndLabelOrNothingBeyondTheStrip) {
    JSelector* s = MakeSelector(0, -3);
    EXPECT_EQ(20, s->labelDx);
    EXPECT_EQ(0, s->labelDy);
    s->value = 2;
    PaintNow();
    // Value 2 draws frame 2's colour at the frame's corner (50, 60).
    EXPECT_EQ(kFrameColours[2], WindowPixel(50, 60));
    int black = 0;
    // Black pixels right of the frame are the label text.
    for (int x = 70; x < 110; ++x)
        for (int y = 60; y < 75; ++y) black += WindowPixel(x, y) == 0;
    EXPECT_GT(black, 10);  // the label
    s->value = 4;          // frame 4 would end at column 65 of a 52-wide strip
    PaintNow();
    // With no frame drawn, the background pattern shows in its place.
    EXPECT_EQ(PatternColour(50 % 32, 60 % 32), WindowPixel(50, 60));
}

TEST_F(ElementTest, SelectorValueAccessors) {
    JSelector* s = MakeSelector(0, -3);
    // SetValue clamps into 0..3: -1 becomes 0 and 10 becomes 3.
    s->SetValue(-1);
    EXPECT_EQ(0, s->value);
    s->SetValue(10);
    EXPECT_EQ(3, s->value);
    JSelector* offset = MakeSelector(2, 5);
    offset->value = 4;
    // GetValue reports the value less the minimum: 4 - 2 = 2.
    EXPECT_EQ(2, offset->GetValue());
    RECT none = {};
    // An SF_INERT selector keeps any value unclamped, takes no press and loads no strip.
    JSelector inert(&canvas, nullptr, &none, 0, 0, L"x", 0, 0, 0, SF_INERT, nullptr);
    inert.SetValue(42);
    EXPECT_EQ(42, inert.GetValue());
    EXPECT_EQ(0, inert.HandleMouse(hwnd, WM_LBUTTONDOWN, 0, 0));
    EXPECT_EQ(nullptr, inert.strip);
    // Made on the stack, so it is taken off the canvas again.
    canvas.elementCount--;
}

TEST_F(ElementTest, LongTextsAreCutToTheirFields) {
    // 500 characters is longer than any of the fields.
    std::wstring long_text(500, L'x');
    RECT at = MakeRect(0, 0, 0, 0);
    auto* a = new JAncor(&canvas, long_text.c_str(), &at, long_text.c_str(), 0);
    auto* b = new JButton(&canvas, nullptr, &at, 0, 0, 0, long_text.c_str(), nullptr);
    RECT r = {0, 0, 1, 1};
    auto* s = new JSelector(&canvas, nullptr, &r, kStripId, 0x80008000, long_text.c_str(), 0, 1, 0, 0,
                            long_text.c_str());
    // Each text is cut to a fixed length: 211 for the hover text, 59 for the link and overlay
    // texts, 39 for the label and component name.
    EXPECT_EQ(211u, wcslen(a->hoverText));
    EXPECT_EQ(59u, wcslen(a->linkText));
    EXPECT_EQ(59u, wcslen(b->overlayText));
    EXPECT_EQ(39u, wcslen(s->labelText));
    EXPECT_EQ(39u, wcslen(s->componentName));
}

// The boundary between values 0 and 5 falls between (52, 40), still 0, and (53, 41), already 5;
// (10, 100) in the third row gives 8, and (185, 10) in the top row gives 4.
TEST(PickerCells, ClientPointsToValues) {
    struct {
        int x, y, value;
    } cases[] = {{60, 50, 5}, {185, 10, 4}, {0, 0, 0}, {52, 40, 0}, {53, 41, 5}, {10, 100, 8}};
    for (const auto& c : cases) EXPECT_EQ(c.value, PickerCellAt(c.x, c.y)) << c.x << "," << c.y;
    // Six values fill two rows of four cells; the popup tests see this same height.
    EXPECT_EQ(86, PickerHeight(5));
}

// Drives the modal popup from inside its own loop: a thread timer fires while it runs.
struct PickerScript {
    // The test window; the popup is found as a visible window it owns.
    HWND owner;
    RECT popupRect;
    RECT popupClient;
    UINT action;  // message sent to the popup
    // Client coordinates of the scripted click, packed as MAKELPARAM(x, y).
    LPARAM point;
    // Set once the popup was found, so a test can tell the popup really opened.
    bool seen;
    std::vector<COLORREF> grid;  // the popup's client area once painted, row by row
};
// Global because a thread timer callback has no parameter to carry the script.
PickerScript g_script;

BOOL CALLBACK FindPopup(HWND hwnd, LPARAM found) {
    // The first visible window owned by the test window is the popup; FALSE stops the enumeration
    // there.
    if (GetWindow(hwnd, GW_OWNER) == g_script.owner && IsWindowVisible(hwnd)) {
        *(HWND*)found = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK DrivePicker(HWND, UINT, UINT_PTR id, DWORD) {
    HWND popup = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPopup, (LPARAM)&popup);
    // Not open yet: the timer stays and fires again 100 ms later.
    if (!popup) return;
    // Killed once found so the script runs once, even if the popup's loop dispatches more timer
    // messages.
    KillTimer(nullptr, id);
    g_script.seen = true;
    GetWindowRect(popup, &g_script.popupRect);
    GetClientRect(popup, &g_script.popupClient);
    // Forces the popup's pending paint before its pixels are copied, so the grid holds the drawn
    // picture.
    UpdateWindow(popup);
    HDC dc = GetDC(popup);
    g_script.grid.clear();
    for (int y = 0; y < g_script.popupClient.bottom; ++y)
        for (int x = 0; x < g_script.popupClient.right; ++x) g_script.grid.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
    ReleaseDC(popup, dc);
    // Posted, not sent, so the popup handles it in its own loop after this callback returns.
    PostMessageA(popup, g_script.action, 0, g_script.point);
}

TEST_F(ElementTest, PickerPopupPlacesItselfAndChoosesByClickPoint) {
    JSelector* s = MakeSelector(0, 5, SF_PICKER, 250, 150);
    // A left release at popup client (60, 50), which PickerCellAt maps to value 5.
    g_script = {hwnd, {}, {}, WM_LBUTTONUP, MAKELPARAM(60, 50), false, {}};
    UINT_PTR timer = SetTimer(nullptr, 0, 100, DrivePicker);
    // The press on the frame opens the popup and returns only after the scripted click closes it.
    EXPECT_EQ(1, Mouse(WM_LBUTTONDOWN, 255, 155));
    KillTimer(nullptr, timer);  // also when the popup never came
    ASSERT_TRUE(g_script.seen);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    // 198 x 86, with its bottom-right corner one pixel above and left of the frame's corner (250,
    // 150) on screen.
    EXPECT_EQ(198, g_script.popupRect.right - g_script.popupRect.left);
    EXPECT_EQ(86, g_script.popupRect.bottom - g_script.popupRect.top);
    EXPECT_EQ(origin.x + 250 - 1, g_script.popupRect.right);
    EXPECT_EQ(origin.y + 150 - 1, g_script.popupRect.bottom);
    EXPECT_EQ(5, s->value);
    EXPECT_EQ(std::vector<int>{2000}, TakeCommands());
}

TEST_F(ElementTest, PickerRightClickChoosesNothing) {
    JSelector* s = MakeSelector(0, 5, SF_PICKER, 250, 150);
    s->value = 3;
    g_script = {hwnd, {}, {}, WM_RBUTTONDOWN, MAKELPARAM(60, 50), false, {}};
    UINT_PTR timer = SetTimer(nullptr, 0, 100, DrivePicker);
    // A right press inside the popup closes it without a choice: the frame press is not taken, the
    // value stays 3 and nothing is posted.
    EXPECT_EQ(0, Mouse(WM_LBUTTONDOWN, 255, 155));
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_script.seen);
    EXPECT_EQ(3, s->value);
    EXPECT_TRUE(TakeCommands().empty());
    EXPECT_EQ(0, Mouse(WM_RBUTTONDOWN, 255, 155));  // a right press posts commandId + 1
    EXPECT_EQ(std::vector<int>{2001}, TakeCommands());
}

// Without room above the frame the popup opens below it; a cell past the last tile gives
// the last value.
TEST_F(ElementTest, PickerOpensBelowAFrameNearTheTopAndClampsTheChoice) {
    JSelector* s = MakeSelector(0, 4, SF_PICKER, 250, 40);
    g_script = {hwnd, {}, {}, WM_LBUTTONUP, MAKELPARAM(152, 56), false, {}};  // cell 7 of 0..4
    UINT_PTR timer = SetTimer(nullptr, 0, 100, DrivePicker);
    EXPECT_EQ(1, Mouse(WM_LBUTTONDOWN, 255, 45));
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_script.seen);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    int height = g_script.popupRect.bottom - g_script.popupRect.top;
    // At y = 40 there is no room above: the bottom equals the frame's bottom plus the height, so
    // the popup's top sits at the frame's bottom edge on screen.
    EXPECT_EQ(origin.y + s->frameRect.bottom + height, g_script.popupRect.bottom);
    EXPECT_GE(g_script.popupRect.top, origin.y + s->frameRect.bottom);
    EXPECT_EQ(origin.x + 250 - 1, g_script.popupRect.right);
    // Cell 7 lies past the last value, so the choice is clamped to 4.
    EXPECT_EQ(4, s->value);
    EXPECT_EQ(std::vector<int>{2000}, TakeCommands());
}

// The frame of value 1 as each flag draws it, from a strip whose pixel (x, y) is
// RGB(x, y, 5) but for pure white at (x % 13 == 4, y == 6).
TEST_F(ElementTest, SelectorFlagsDrawTheFrameWideKeyedOrTransposed) {
    const UINT gradientId = (13u << 16) | 52u | (3u << 10);
    // Pure white at one point of every frame shows whether the key is honoured.
    auto gradient = FilledRecord(52, 13, [](int x, int y) { return x % 13 == 4 && y == 6 ? RGB(255, 255, 255) : RGB(x, y, 5); }, 3);
    struct {
        const char* name;
        int flags;
        int width;  // of the frame drawn
        std::function<COLORREF(int, int)> expected;  // at frame offset (i, j)
    } cases[] = {
        {"plain", 0, 13, [](int i, int j) { return i == 4 && j == 6 ? RGB(255, 255, 255) : RGB(13 + i, j, 5); }},
        {"wide", SF_WIDE, 26,
         [](int i, int j) { return (26 + i) % 13 == 4 && j == 6 ? RGB(255, 255, 255) : RGB(26 + i, j, 5); }},
        {"keyed", SF_KEYED, 13,
         [](int i, int j) { return i == 4 && j == 6 ? PatternColour((50 + i) % 32, (60 + j) % 32) : RGB(13 + i, j, 5); }},
        {"transposed", SF_TRANSPOSED, 13,
         [](int i, int j) { return j == 4 && i == 6 ? RGB(255, 255, 255) : RGB(13 + j, i, 5); }},
    };
    // For value 1: plain reads source columns 13..25; wide draws 26 columns from 26; keyed shows
    // the background at the white pixel's window point (54, 66); transposed puts source (13 + j,
    // i) at frame offset (i, j).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r = {50, 60, 20, 12};
        auto* s = new JSelector(&canvas, L"Box", &r, gradientId, 0x80148000, L"", 0, 3, 2000, c.flags, L"x");
        s->value = 1;
        Repaint(s);
        for (int j = 0; j < 13; ++j)
            for (int i = 0; i < c.width; ++i) ASSERT_EQ(c.expected(i, j), WindowPixel(50 + i, 60 + j)) << i << "," << j;
        // Retired so the next case's selector, at the same place, is the only one shown and hit.
        s->active = 0;
        s->visible = 0;
    }
}

// In picker mode the frame shows the value's 26 x 26 tile of the grid (four tiles a row),
// read across or, with SF_TRANSPOSED, down.
TEST_F(ElementTest, PickerModeFrameShowsTheValuesTile) {
    const UINT gridId = (52u << 16) | 104u | (4u << 10);
    // A 104 x 52 grid of 26 x 26 tiles, four a row, each pixel naming its source point.
    auto grid = FilledRecord(104, 52, [](int x, int y) { return RGB(x, y, 7); }, 4);
    for (int flags : {SF_PICKER, SF_PICKER | SF_TRANSPOSED}) {
        SCOPED_TRACE(flags);
        RECT r = {50, 60, 20, 12};
        auto* s = new JSelector(&canvas, L"Grid", &r, gridId, 0x80148000, L"", 0, 7, 2000, flags, L"x");
        s->value = 5;  // column 1, row 1
        Repaint(s);
        for (int j = 0; j < 26; ++j)
            for (int i = 0; i < 26; ++i) {
                // Value 5 reads tile (1, 1), source 26..51 both ways; transposed, offset (i, j)
                // reads source (26 + j, 26 + i).
                COLORREF expected = flags & SF_TRANSPOSED ? RGB(26 + j, 26 + i, 7) : RGB(26 + i, 26 + j, 7);
                ASSERT_EQ(expected, WindowPixel(50 + i, 60 + j)) << i << "," << j;
            }
        s->active = 0;
        s->visible = 0;
    }
}

// The overlay text stands in its own rectangle over the background there: the same
// picture after a paint, a press (DrawFace) and the paint that hides the button.
TEST_F(ElementTest, ButtonOverlayTextIsDrawnInItsPlaceVisiblePressedAndHidden) {
    RECT at = MakeRect(100, 50, 0, 0), offsets = {2, 1, 16, 9};
    // The offsets {2, 1, 16, 9} are relative to the button at (100, 50), giving the overlay
    // rectangle 102..118 by 51..60.
    auto* b = new JButton(&canvas, L"Button", &at, kFaceId, kFaceId, 219, L"Go", &offsets);
    EXPECT_TRUE(EqualRect(&b->overlayRect, std::make_unique<RECT>(RECT{102, 51, 118, 60}).get()));
    auto region = [&](const RECT& r) {
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(WindowPixel(x, y));
        return pixels;
    };
    // The pattern alone over the overlay rectangle, to show that text was drawn there.
    std::vector<COLORREF> background;
    for (int y = 51; y < 60; ++y)
        for (int x = 102; x < 118; ++x) background.push_back(PatternColour(x % 32, y % 32));
    PaintNow();
    std::vector<COLORREF> shown = region(b->overlayRect);
    EXPECT_NE(background, shown) << "no text in the overlay rectangle";
    // Pixel (119, 59) lies outside the overlay but on the face, at face pixel (19, 9).
    EXPECT_EQ(RGB(200, 19, 9), WindowPixel(119, 59));  // the face right of and below it
    Mouse(WM_LBUTTONDOWN, 110, 55);
    // The press redraws the face, yet the overlay rectangle comes out as after the paint.
    EXPECT_EQ(shown, region(b->overlayRect));
    Mouse(WM_LBUTTONUP, 110, 55);
    TakeCommands();
    ShowElement(b, 0);  // a hidden button paints the background, and still its overlay
    EXPECT_EQ(shown, region(b->overlayRect));
    EXPECT_EQ(PatternColour(119 % 32, 59 % 32), WindowPixel(119, 59));  // the face is gone
}

// The popup's grid: tile i of the strip at column i % 4, row i / 4, and its number
// "01" to "06" left of it in the skin's font, over the background.
TEST_F(ElementTest, PickerGridPaintsEveryTileAndItsNumber) {
    const UINT gridId = (52u << 16) | 104u | (4u << 10);
    auto grid = FilledRecord(104, 52, [](int x, int y) { return RGB(x, y, 7); }, 4);
    RECT r = {250, 150, 20, 12};
    auto* s = new JSelector(&canvas, L"Grid", &r, gridId, 0x80148000, L"", 0, 5, 2000, SF_PICKER, L"x");
    // A right press at (1, 1) closes the popup without choosing; only its painted grid is wanted.
    g_script = {hwnd, {}, {}, WM_RBUTTONDOWN, MAKELPARAM(1, 1), false, {}};
    UINT_PTR timer = SetTimer(nullptr, 0, 100, DrivePicker);
    Mouse(WM_LBUTTONDOWN, 255, 155);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(g_script.seen);
    const int width = g_script.popupClient.right;
    // The snapshot is row by row, width pixels a row.
    auto at = [&](int x, int y) { return g_script.grid[(size_t)y * width + x]; };
    for (int i = 0; i <= 5; ++i) {
        SCOPED_TRACE(i);
        int column = i % 4, row = i / 4;
        // Tile i sits at (column * 44 + 18, row * 36 + 10) and copies the strip's tile at (column
        // * 26, row * 26); for i = 5 that is (62, 46) from (26, 26).
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x)
                ASSERT_EQ(RGB(column * 26 + x, row * 26 + y, 7), at(column * 44 + 18 + x, row * 36 + 10 + y)) << x << "," << y;
        // The number as the skin's font draws it over the background's tiling.
        const int left = column * 44, top = row * 36 + 10, w = 18, h = 26;
        // Rebuilds the expected 18 x 26 number box: the background pattern, anchored at the popup
        // client origin, with the two-digit number drawn over it transparently in the skin's
        // normal font.
        HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixelV(memory, x, y, PatternColour((left + x) % 32, (top + y) % 32));
        HGDIOBJ oldFont = SelectObject(memory, g_skin.normalFont);
        SetBkMode(memory, TRANSPARENT);
        char number[4] = {'0', (char)('1' + i), 0};
        // The number's place, (column * 44 + 4, row * 36 + 12) in the popup, moved into the box:
        // always (4, 2).
        TextOutA(memory, column * 44 + 4 - left, row * 36 + 12 - top, number, 2);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differ += (GetPixel(memory, x, y) & 0xFFFFFF) != at(left + x, top + y);
        SelectObject(memory, oldFont);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(0, differ) << "number " << number;
    }
    // The right press chose nothing, so the value stays 0.
    EXPECT_EQ(0, s->value);
    TakeCommands();
}

}  // namespace
