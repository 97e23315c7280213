#pragma once
// The picture of a preview as a list of shapes in pixels: every view (the
// SVG file, the dialog's page on Windows, the Qt window) draws these shapes
// in order and nothing else, so all show the same layout and colours.
//
// A view draws each TPlotShape in the order of Shapes:
//   Rect      fill Points[0]..Points[1] (left-top, right-bottom) with Fill when
//             Filled, then outline it with Stroke when Stroked;
//   Polyline  a line through Points with Stroke, StrokeWidth, dashed when Dashed;
//   Text      Text (UTF-8) with its baseline's anchor at Points[0], FontSize
//             pixels high, in Stroke's colour, aligned by Anchor.
// Clip says which area a shape is cut to; antialiased drawing is expected.
#include <string>
#include <vector>

#include "preview/preview.h"
#include "preview/plot_view.h"

namespace sorvane {

struct TRgb {
    unsigned char R, G, B;
};

struct TPlotXY {
    double X, Y;
};

struct TPlotRect {
    double Left, Top, Right, Bottom;
    bool Contains(double X, double Y) const { return X >= Left && X < Right && Y >= Top && Y < Bottom; }
};

enum class TShapeKind { Rect, Polyline, Text };
enum class TTextAnchor { Start, Middle, End };
enum class TClip { None, Roll, Envelope };

struct TPlotShape {
    TShapeKind Kind = TShapeKind::Polyline;
    std::vector<TPlotXY> Points;
    TRgb Stroke{0, 0, 0};
    bool Stroked = true;
    double StrokeWidth = 1;
    bool Dashed = false;
    TRgb Fill{255, 255, 255};
    bool Filled = false;
    std::string Text;
    double FontSize = 12;
    TTextAnchor Anchor = TTextAnchor::Start;
    TClip Clip = TClip::None;
    // What the shape shows, for tests and SVG class names: "grid", "note",
    // "lyric", "loaded-pitch", "tuned-pitch", "loaded-envelope",
    // "tuned-envelope", "axis", "legend".
    std::string Role;
};

struct TPlotScene {
    double Width = 0;
    double Height = 0;
    TPlotRect Roll{};      // the piano roll
    TPlotRect Envelope{};  // the envelope band, 0 to 200 percent
    // What the roll's edges stand for: the view's time at Roll.Left and
    // Roll.Right; the rows LowNoteNum (bottom) to HighNoteNum (top).
    TPlotView View{};
    int LowNoteNum = 0;
    int HighNoteNum = 0;
    std::vector<TPlotShape> Shapes;
};

// Colours of the picture.
inline constexpr TRgb kBackground{255, 255, 255};
inline constexpr TRgb kBlackKeyRow{242, 242, 244};
inline constexpr TRgb kGridLine{222, 222, 226};
inline constexpr TRgb kOctaveLine{150, 150, 160};
inline constexpr TRgb kAxisText{70, 70, 80};
inline constexpr TRgb kNoteFill{196, 218, 242};
inline constexpr TRgb kNoteEdge{96, 136, 186};
inline constexpr TRgb kLyricText{30, 40, 70};
inline constexpr TRgb kLoadedColour{150, 150, 150};
inline constexpr TRgb kTunedColour{214, 64, 32};

// The scene of Preview in a picture of Width x Height pixels, showing the
// stretch of time that View gives; Scale is the view's pixels per 96-dpi
// pixel (1 at 96 dpi, 1.5 at 144 dpi) for text sizes and line widths.
TPlotScene BuildPlotScene(const TPreview& Preview, const TPlotView& View, double Width, double Height,
                          double Scale = 1.0);

// The time in ms under horizontal pixel X of the scene's roll.
double TimeAtX(const TPlotScene& Scene, double X);

}  // namespace sorvane
