/*
 * Writes a plot scene as SVG text, with small helpers that append to one string passed by
 * reference. WriteSvg opens the root with the scene's scales, defines the two clip areas, then
 * hands the shapes in scene order to Shape, so later ones paint over earlier ones. Shape chooses
 * the element by kind and leaves class, clip and line attributes to shared helpers. The clip names
 * in Common must match the ids that WriteSvg defines.
 */
#include "preview/svg_plot.h"

#include <charconv>

namespace sorvane {

namespace {

constexpr double kPlotWidth = 1200;
constexpr double kPlotHeight = 640;
// Fonts that hold kana and kanji on most systems, then whatever the reader has.
constexpr const char* kFonts = "IPAPGothic, IPAGothic, 'Noto Sans CJK JP', 'MS PGothic', Meiryo, sans-serif";

// Two decimals, "." as the point whatever the locale.
void Number(std::string& Out, double Value) {
    char text[40];
    // Adding 0.0 turns a negative zero into a plain one, so it is written 0.00 and not -0.00.
    const auto r = std::to_chars(text, text + sizeof text, Value + 0.0, std::chars_format::fixed, 2);
    Out.append(text, r.ptr);
}

void Colour(std::string& Out, TRgb C) {
    Out += "rgb(" + std::to_string(C.R) + "," + std::to_string(C.G) + "," + std::to_string(C.B) + ")";
}

void Escaped(std::string& Out, const std::string& Text) {
    // Goes byte by byte. The bytes of a kana are 0x80 or more and can be negative as plain char,
    // so the control character test casts to unsigned first; without that they would be dropped.
    // Line breaks are dropped, tabs kept.
    for (char c : Text) {
        switch (c) {
            case '&': Out += "&amp;"; break;
            case '<': Out += "&lt;"; break;
            case '>': Out += "&gt;"; break;
            case '"': Out += "&quot;"; break;
            default:
                // Control characters have no place in XML text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') Out += c;
        }
    }
}

void Attribute(std::string& Out, const char* Name, double Value) {
    Out += ' ';
    Out += Name;
    Out += "=\"";
    Number(Out, Value);
    Out += '"';
}

// Leaves the tag open, so the caller can add attributes before closing it. SVG wants a size where
// TPlotRect holds the right and bottom edges.
void RectStart(std::string& Out, const TPlotRect& R) {
    Out += "<rect";
    Attribute(Out, "x", R.Left);
    Attribute(Out, "y", R.Top);
    Attribute(Out, "width", R.Right - R.Left);
    Attribute(Out, "height", R.Bottom - R.Top);
}

// Role is written as it stands, so it has to be a plain class name. TClip::None adds no attribute.
void Common(std::string& Out, const TPlotShape& S) {
    Out += " class=\"" + S.Role + "\"";
    if (S.Clip == TClip::Roll) Out += " clip-path=\"url(#roll)\"";
    if (S.Clip == TClip::Envelope) Out += " clip-path=\"url(#envelope)\"";
}

void Stroke(std::string& Out, const TPlotShape& S) {
    if (!S.Stroked) {
        Out += " stroke=\"none\"";
        return;
    }
    Out += " stroke=\"";
    Colour(Out, S.Stroke);
    Out += '"';
    Attribute(Out, "stroke-width", S.StrokeWidth);
    // The dashes grow with the line: a width of 1.5 gives 6.00 on and 4.50 off.
    if (S.Dashed) {
        Out += " stroke-dasharray=\"";
        Number(Out, S.StrokeWidth * 4);
        Out += ',';
        Number(Out, S.StrokeWidth * 3);
        Out += '"';
    }
}

void Shape(std::string& Out, const TPlotShape& S) {
    switch (S.Kind) {
        case TShapeKind::Rect: {
            // A Rect must have two points, left-top first, or the width or height comes out
            // negative.
            RectStart(Out, {S.Points[0].X, S.Points[0].Y, S.Points[1].X, S.Points[1].Y});
            Out += " fill=\"";
            if (S.Filled) Colour(Out, S.Fill);
            else Out += "none";
            Out += '"';
            Stroke(Out, S);
            Common(Out, S);
            Out += "/>\n";
            break;
        }
        case TShapeKind::Polyline:
            Out += "<polyline points=\"";
            for (std::size_t i = 0; i < S.Points.size(); ++i) {
                if (i > 0) Out += ' ';
                Number(Out, S.Points[i].X);
                Out += ',';
                Number(Out, S.Points[i].Y);
            }
            // SVG fills a polyline with black unless told otherwise, so the fill is switched off
            // here.
            Out += "\" fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
            Stroke(Out, S);
            Common(Out, S);
            Out += "/>\n";
            break;
        case TShapeKind::Text:
            Out += "<text";
            Attribute(Out, "x", S.Points[0].X);
            Attribute(Out, "y", S.Points[0].Y);
            Attribute(Out, "font-size", S.FontSize);
            Out += " fill=\"";
            // SVG paints glyphs with the fill, so the shape's Stroke colour goes there; Stroked
            // and StrokeWidth have no effect on text.
            Colour(Out, S.Stroke);
            Out += '"';
            // Start needs no attribute, as it is SVG's default.
            if (S.Anchor == TTextAnchor::Middle) Out += " text-anchor=\"middle\"";
            if (S.Anchor == TTextAnchor::End) Out += " text-anchor=\"end\"";
            Common(Out, S);
            Out += '>';
            Escaped(Out, S.Text);
            Out += "</text>\n";
            break;
    }
}

}  // namespace

std::string WriteSvg(const TPlotScene& Scene) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
    Attribute(out, "width", Scene.Width);
    Attribute(out, "height", Scene.Height);
    // The viewBox has the same numbers as width and height, so one unit is one scene pixel and the
    // picture can still be scaled.
    out += " viewBox=\"0 0 ";
    Number(out, Scene.Width);
    out += ' ';
    Number(out, Scene.Height);
    out += "\" font-family=\"";
    out += kFonts;
    out += '"';
    Attribute(out, "data-view-start-ms", Scene.View.StartMs);
    Attribute(out, "data-view-end-ms", Scene.View.EndMs);
    out += " data-low-note=\"" + std::to_string(Scene.LowNoteNum) + "\"";
    out += " data-high-note=\"" + std::to_string(Scene.HighNoteNum) + "\"";
    out += " data-roll=\"";
    const double roll[] = {Scene.Roll.Left, Scene.Roll.Top, Scene.Roll.Right, Scene.Roll.Bottom};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += ' ';
        Number(out, roll[i]);
    }
    // These ids are the ones that Common refers to.
    out += "\">\n<title>Sorvane</title>\n<defs>\n<clipPath id=\"roll\">";
    RectStart(out, Scene.Roll);
    out += "/>";
    out += "</clipPath>\n<clipPath id=\"envelope\">";
    RectStart(out, Scene.Envelope);
    out += "/>";
    out += "</clipPath>\n</defs>\n";
    for (const TPlotShape& s : Scene.Shapes) Shape(out, s);
    out += "</svg>\n";
    return out;
}

std::string PreviewSvg(const TPreview& Preview) {
    // Scale is left at its default of 1, so text sizes and line widths are those for 96 dpi.
    return WriteSvg(BuildPlotScene(Preview, FitAll(Preview), kPlotWidth, kPlotHeight));
}

}  // namespace sorvane
