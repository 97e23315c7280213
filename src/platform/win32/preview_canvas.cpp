/*
 * Creates a child window that shows the form's preview and turns mouse input into calls on the
 * form. CreatePreviewCanvas starts GDI+, registers the class and passes the form to CanvasProc,
 * which hangs a TCanvasState on the window and frees it with the window. A paint asks the form for
 * a scene at the present size and scale, draws its shapes in order into a bitmap and keeps the
 * scene. Mouse and wheel handlers read times off that kept scene, so they match what is on screen,
 * and then ask for a repaint. Wheel messages that land elsewhere can be passed in through
 * PassWheelToCanvas.
 */
#include "platform/win32/preview_canvas.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <objidl.h>
#include <gdiplus.h>
#include <memory>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/win32/dialog_font.h"
#include "platform/win32/dpi_scaling.h"
#include "platform/win32/wide_string.h"
#include "platform/win32/window_class.h"

namespace sorvane {
namespace {

const wchar_t* const kCanvasClass = L"SorvanePreviewCanvas";
constexpr double kWheelNotch = WHEEL_DELTA;
constexpr int kHoverMargin = 10;  // 96-dpi pixels from the top right corner

// GDI+ is started with the first picture and left running until the program ends.
void StartGdiplus() {
    // A token of 0 means not started yet, so later canvases return at once.
    static ULONG_PTR token = 0;
    if (token != 0) return;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
}

Gdiplus::Color ColourOf(TRgb C) { return Gdiplus::Color(255, C.R, C.G, C.B); }

// What a canvas keeps between messages.
struct TCanvasState {
    TForm1& Form;
    // Empty until the first paint; Paint replaces it whole.
    TPlotScene Drawn;  // the last scene drawn, for the mouse's time
    // True while a WM_MOUSELEAVE has been asked for and has not come yet.
    bool Tracking = false;
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it, so callers
// must check.
TCanvasState* StateOf(HWND Window) {
    return reinterpret_cast<TCanvasState*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

double ScaleOf(HWND Window) { return static_cast<double>(DpiForWindow(Window)) / kDesignDpi; }

// Text in the dialog's face at Size pixels, its baseline's anchor at (X, Y);
// Boxed puts it on a framed white label, as a tooltip stands over the picture.
void DrawText(HDC Dc, const std::string& Utf8, double X, double Y, double Size, TTextAnchor Anchor, TRgb Colour,
              bool Boxed = false) {
    // Chosen at the first call and kept for the life of the program; only the size differs between
    // calls.
    static const TFontChoice choice = ChooseDialogFont();
    LOGFONTW lf{};
    // A negative height asks for the height of the characters themselves; a positive one would
    // count the line's internal leading too and give smaller letters.
    lf.lfHeight = -static_cast<LONG>(std::lround(Size));
    lf.lfCharSet = choice.Charset;
    lf.lfQuality = ANTIALIASED_QUALITY;
    // Cuts a face name that is too long and still ends it with a NUL.
    lstrcpynW(lf.lfFaceName, choice.Face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(Dc, font);
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, RGB(Colour.R, Colour.G, Colour.B));
    const UINT align = Anchor == TTextAnchor::Middle ? TA_CENTER : Anchor == TTextAnchor::End ? TA_RIGHT : TA_LEFT;
    SetTextAlign(Dc, align | TA_BASELINE);
    const std::wstring text = Utf8ToWide(Utf8);
    if (Boxed) {
        SIZE extent{0, 0};
        GetTextExtentPoint32W(Dc, text.c_str(), static_cast<int>(text.size()), &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(Dc, &metrics);
        // A quarter of the text size, at least 2 pixels: size 12 gives 3, size 6 gives 2.
        const int pad = std::max(2, static_cast<int>(Size / 4));
        // The box is built leftwards from the text's right edge. With End that edge is X itself: X
        // = 790, a text 100 wide and a pad of 3 give a box from 687 to 793.
        const int right = static_cast<int>(std::lround(X)) + (Anchor == TTextAnchor::End ? 0 : extent.cx);
        RECT box{right - extent.cx - pad, static_cast<int>(std::lround(Y)) - metrics.tmAscent - pad, right + pad,
                 static_cast<int>(std::lround(Y)) + metrics.tmDescent + pad};
        FillRect(Dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH edge = CreateSolidBrush(RGB(kOctaveLine.R, kOctaveLine.G, kOctaveLine.B));
        FrameRect(Dc, &box, edge);
        DeleteObject(edge);
    }
    TextOutW(Dc, static_cast<int>(std::lround(X)), static_cast<int>(std::lround(Y)), text.c_str(),
             static_cast<int>(text.size()));
    // The font must be out of the device context before it is deleted, since a selected one cannot
    // be freed.
    SelectObject(Dc, old);
    DeleteObject(font);
}

// Points into Scene, so the result is good only as long as the scene is; null means the shape is
// not clipped.
const TPlotRect* ClipOf(const TPlotScene& Scene, TClip Clip) {
    if (Clip == TClip::Roll) return &Scene.Roll;
    if (Clip == TClip::Envelope) return &Scene.Envelope;
    return nullptr;
}

// Sets or resets the clip for the shape at hand, so nothing depends on what the shape before it
// left behind.
void DrawShape(Gdiplus::Graphics& G, const TPlotScene& Scene, const TPlotShape& S) {
    const TPlotRect* clip = ClipOf(Scene, S.Clip);
    if (clip) {
        G.SetClip(Gdiplus::RectF(static_cast<Gdiplus::REAL>(clip->Left), static_cast<Gdiplus::REAL>(clip->Top),
                                 static_cast<Gdiplus::REAL>(clip->Right - clip->Left),
                                 static_cast<Gdiplus::REAL>(clip->Bottom - clip->Top)));
    } else {
        G.ResetClip();
    }
    Gdiplus::Pen pen(ColourOf(S.Stroke), static_cast<Gdiplus::REAL>(S.StrokeWidth));
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    if (S.Dashed) pen.SetDashStyle(Gdiplus::DashStyleDash);
    switch (S.Kind) {
        // Points holds two opposite corners, while GDI+ wants a corner and a size: (10, 20) and
        // (40, 60) become 30 wide and 40 high. The fill goes first so that it does not cover the
        // outline.
        case TShapeKind::Rect: {
            const Gdiplus::RectF r(static_cast<Gdiplus::REAL>(S.Points[0].X), static_cast<Gdiplus::REAL>(S.Points[0].Y),
                                   static_cast<Gdiplus::REAL>(S.Points[1].X - S.Points[0].X),
                                   static_cast<Gdiplus::REAL>(S.Points[1].Y - S.Points[0].Y));
            if (S.Filled) {
                Gdiplus::SolidBrush brush(ColourOf(S.Fill));
                G.FillRectangle(&brush, r);
            }
            if (S.Stroked) G.DrawRectangle(&pen, r);
            break;
        }
        case TShapeKind::Polyline: {
            std::vector<Gdiplus::PointF> points;
            points.reserve(S.Points.size());
            for (const TPlotXY& p : S.Points)
                points.emplace_back(static_cast<Gdiplus::REAL>(p.X), static_cast<Gdiplus::REAL>(p.Y));
            G.DrawLines(&pen, points.data(), static_cast<INT>(points.size()));
            break;
        }
        // Text goes through plain GDI on the same bitmap. Between GetHDC and ReleaseHDC the
        // Graphics object must not be used.
        case TShapeKind::Text: {
            HDC dc = G.GetHDC();
            // RestoreDC later undoes the clip and the text settings, so they do not pile up from
            // one text to the next.
            const int saved = SaveDC(dc);
            // The clip is set again for GDI in whole pixels, rounded outwards: 10.6 to 20.2
            // becomes 10 to 21, so no partly covered pixel is lost.
            if (clip)
                IntersectClipRect(dc, static_cast<int>(clip->Left), static_cast<int>(clip->Top),
                                  static_cast<int>(std::ceil(clip->Right)), static_cast<int>(std::ceil(clip->Bottom)));
            DrawText(dc, S.Text, S.Points[0].X, S.Points[0].Y, S.FontSize, S.Anchor, S.Stroke);
            RestoreDC(dc, saved);
            G.ReleaseHDC(dc);
            break;
        }
    }
}

void Paint(HWND Window, TCanvasState& State) {
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(Window, &ps);
    RECT client{};
    GetClientRect(Window, &client);
    // The window starts out with no size at all; at least one pixel keeps the bitmap and the
    // scene's measures from being zero.
    const int width = std::max<LONG>(1, client.right);
    const int height = std::max<LONG>(1, client.bottom);
    // Drawn whole into a bitmap first, then copied: no flicker while it grows.
    HDC buffer = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
    const double scale = ScaleOf(Window);
    State.Drawn = State.Form.PreviewScene(width, height, scale);
    {
        // The inner scope ends the Graphics object before the copy below, so its drawing is
        // finished and it no longer holds the buffer.
        Gdiplus::Graphics g(buffer);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        // Whole coordinates then fall on pixel edges: a fill from 10 to 20 covers pixels 10 to 19
        // without a blurred rim.
        g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        for (const TPlotShape& s : State.Drawn.Shapes) DrawShape(g, State.Drawn, s);
        g.ResetClip();
        const std::string& problem = State.Form.PreviewProblem();
        // A problem takes the place of the hover note, in its own colour. At scale 1.5 and a width
        // of 800 the label ends at 785, in 18-pixel text.
        const std::string& hover = problem.empty() ? State.Form.PreviewHover() : problem;
        if (!hover.empty()) {
            HDC dc = g.GetHDC();
            DrawText(dc, hover, width - kHoverMargin * scale, 17 * scale, 12 * scale, TTextAnchor::End,
                     problem.empty() ? kLyricText : kTunedColour, true);
            g.ReleaseHDC(dc);
        }
    }
    BitBlt(screen, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
    // The bitmap is swapped out first, because it cannot be deleted while selected.
    SelectObject(buffer, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
    EndPaint(Window, &ps);
}

void OnMouseMove(HWND Window, TCanvasState& State, int X) {
    // The system reports leaving only once per request, so it is asked again at the first move
    // after each WM_MOUSELEAVE.
    if (!State.Tracking) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, Window, 0};
        State.Tracking = TrackMouseEvent(&track) != FALSE;
    }
    const unsigned long before = State.Form.PaintBox1.Revision;
    State.Form.SetPreviewHover(TimeAtX(State.Drawn, X));
    // Repaints only when the call above changed the revision, as a whole scene is too much to draw
    // for each mouse move.
    if (State.Form.PaintBox1.Revision != before) InvalidateRect(Window, nullptr, FALSE);
}

void OnWheel(HWND Window, TCanvasState& State, WPARAM W, LPARAM L) {
    // Wheel messages carry screen coordinates, unlike WM_MOUSEMOVE. The macros keep the sign,
    // which is needed on a monitor left of the main one.
    POINT at{GET_X_LPARAM(L), GET_Y_LPARAM(L)};
    ScreenToClient(Window, &at);
    // Fractions are kept for finely stepping wheels: a delta of 120 is 1 notch, one of -30 is
    // -0.25.
    const double notches = GET_WHEEL_DELTA_WPARAM(W) / kWheelNotch;
    const bool zoom = (GET_KEYSTATE_WPARAM(W) & MK_CONTROL) != 0;
    // Turning the wheel away from the user goes back in time, or zooms in.
    State.Form.PreviewWheel(zoom ? notches : -notches, zoom, TimeAtX(State.Drawn, at.x));
    InvalidateRect(Window, nullptr, FALSE);
}

LRESULT CALLBACK CanvasProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams);
        // The window owns this state from here on. The message then goes on to DefWindowProcW,
        // whose answer lets the creation continue.
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TCanvasState{*form, {}, false}));
    }
    TCanvasState* state = StateOf(Window);
    if (!state) return DefWindowProcW(Window, Message, W, L);
    // Exceptions end here, as they must not travel through the system's message dispatch. The
    // handler validates the window, or WM_PAINT would come again without end.
    try {
        switch (Message) {
            case WM_PAINT: Paint(Window, *state); return 0;
            // Claims the background is erased; Paint covers the whole client area anyway, and
            // erasing first would flicker.
            case WM_ERASEBKGND: return 1;
            case WM_SIZE: InvalidateRect(Window, nullptr, FALSE); return 0;
            case WM_MOUSEMOVE: OnMouseMove(Window, *state, GET_X_LPARAM(L)); return 0;
            case WM_MOUSELEAVE:
                state->Tracking = false;
                // Not-a-number stands for no time under the mouse.
                state->Form.SetPreviewHover(std::numeric_limits<double>::quiet_NaN());
                InvalidateRect(Window, nullptr, FALSE);
                return 0;
            case WM_MOUSEWHEEL: OnWheel(Window, *state, W, L); return 0;
            case WM_LBUTTONDOWN: SetFocus(Window); return 0;
            case WM_NCDESTROY:
                // The pointer is cleared before the delete, so a later message finds null and not
                // freed memory.
                SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
                delete state;
                break;
            default: break;
        }
    } catch (const std::exception&) {
        // A picture that cannot be drawn leaves the page blank; the dialog goes on.
        ValidateRect(Window, nullptr);
        return 0;
    }
    return DefWindowProcW(Window, Message, W, L);
}

void RegisterCanvasClass() {
    TWindowClassLook look;
    look.Cursor = reinterpret_cast<LPCWSTR>(IDC_CROSS);
    RegisterWindowClassOnce(kCanvasClass, &CanvasProc, look);
}

}  // namespace

HWND CreatePreviewCanvas(TForm1& Form, HWND Parent, int Id) {
    StartGdiplus();
    RegisterCanvasClass();
    // Created hidden and without size; the caller places and shows it. For a child window the menu
    // argument carries the control id, and the last argument reaches WM_NCCREATE.
    return CreateWindowExW(0, kCanvasClass, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, Parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), &Form);
}

bool PassWheelToCanvas(HWND Canvas, UINT Message, WPARAM W, LPARAM L) {
    if (!Canvas || Message != WM_MOUSEWHEEL || !IsWindowVisible(Canvas)) return false;
    POINT at{GET_X_LPARAM(L), GET_Y_LPARAM(L)};
    RECT area{};
    // Window rectangle and wheel position are both in screen coordinates, so they compare
    // directly.
    GetWindowRect(Canvas, &area);
    if (!PtInRect(&area, at)) return false;
    SendMessageW(Canvas, Message, W, L);
    return true;
}

}  // namespace sorvane
