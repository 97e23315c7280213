/*
 * Paints the scene that the form builds for the widget's current size, and turns mouse positions
 * into times for the form. Each paint asks for a new scene and keeps it in Scene_; the wheel and
 * hover handlers convert x to a time through that kept scene, so they answer for the picture last
 * painted, not for one still to come. What the form changes in response reaches the screen through
 * update(), which leads back to paintEvent.
 */
#include "platform/qt/preview_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <limits>

#include "app/form.h"
#include "platform/qt/native_control.h"

namespace sorvane {
namespace {

constexpr double kWheelNotch = 120;  // angle delta of one notch
constexpr double kHoverMargin = 10;  // from the right edge to the note's name
constexpr double kHoverBaseline = 17;
constexpr double kHoverFontSize = 12;

QColor ColourOf(TRgb C) { return QColor(C.R, C.G, C.B); }

// Built from two corners, not from a corner and a size: Left 10 and Right 110 give a width of 100.
QRectF RectOf(const TPlotRect& R) { return QRectF(QPointF(R.Left, R.Top), QPointF(R.Right, R.Bottom)); }

// Text at FontSize pixels with its baseline's anchor at (X, Y).
void DrawText(QPainter& P, const std::string& Utf8, double X, double Y, double FontSize, TTextAnchor Anchor,
              TRgb Colour) {
    QFont font = P.font();
    // Rounds to the nearest pixel, 11.5 to 12, and keeps at least 1, since Qt refuses a pixel size
    // of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(FontSize + 0.5)));
    P.setFont(font);
    P.setPen(ColourOf(Colour));
    const QString text = ToQString(Utf8);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    // X becomes the left end of the text: with End at X 390 and a width of 40, drawing starts at
    // 350.
    if (Anchor == TTextAnchor::Middle) X -= width / 2;
    if (Anchor == TTextAnchor::End) X -= width;
    P.drawText(QPointF(X, Y), text);
}

void DrawShape(QPainter& P, const TPlotScene& Scene, const TPlotShape& S) {
    // Clip, pen, brush and font set for one shape must not carry over to the next, so each way out
    // of the switch has to reach restore().
    P.save();
    if (S.Clip == TClip::Roll) P.setClipRect(RectOf(Scene.Roll));
    if (S.Clip == TClip::Envelope) P.setClipRect(RectOf(Scene.Envelope));
    QPen pen(ColourOf(S.Stroke), S.StrokeWidth);
    if (S.Dashed) pen.setStyle(Qt::DashLine);
    P.setPen(S.Stroked ? pen : QPen(Qt::NoPen));
    switch (S.Kind) {
        case TShapeKind::Rect:
            // Two opposite corners are needed. Leaving by break, not return, keeps save and
            // restore paired.
            if (S.Points.size() < 2) break;
            P.setBrush(S.Filled ? QBrush(ColourOf(S.Fill)) : QBrush(Qt::NoBrush));
            P.drawRect(QRectF(QPointF(S.Points[0].X, S.Points[0].Y), QPointF(S.Points[1].X, S.Points[1].Y)));
            break;
        case TShapeKind::Polyline: {
            QPolygonF line;
            for (const TPlotXY& p : S.Points) line << QPointF(p.X, p.Y);
            P.setBrush(Qt::NoBrush);
            P.drawPolyline(line);
            break;
        }
        case TShapeKind::Text:
            if (!S.Points.empty()) DrawText(P, S.Text, S.Points[0].X, S.Points[0].Y, S.FontSize, S.Anchor, S.Stroke);
            break;
    }
    P.restore();
}

}  // namespace

TQtPreviewCanvas::TQtPreviewCanvas(TForm1& Form, QWidget* Parent) : QWidget(Parent), Form_(Form), Scene_() {
    setMouseTracking(true);
    // Qt then does not erase the widget before a paint, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Qt scales to the screen itself: the scene is asked for in the widget's
// device-independent pixels, at the scale of 96 dpi.
void TQtPreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ColourOf(kBackground));
    try {
        Scene_ = Form_.PreviewScene(width(), height(), 1.0);
    } catch (const std::exception&) {
        // A picture that cannot be drawn leaves the page blank; the dialog goes on.
        Scene_ = TPlotScene();
        // The background is already filled, and neither the problem nor the hover text is drawn
        // over it.
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TPlotShape& shape : Scene_.Shapes) DrawShape(painter, Scene_, shape);
    // A problem takes the place of the hovered note's name and has its own colour; both are drawn
    // last, over the shapes.
    const std::string& problem = Form_.PreviewProblem();
    const std::string& hover = problem.empty() ? Form_.PreviewHover() : problem;
    if (!hover.empty())
        DrawText(painter, hover, width() - kHoverMargin, kHoverBaseline, kHoverFontSize, TTextAnchor::End,
                 problem.empty() ? kLyricText : kTunedColour);
}

void TQtPreviewCanvas::wheelEvent(QWheelEvent* Event) {
    // Fractions are kept: a delta of 120 is one notch, one of 30 from a finer wheel a quarter.
    const double notches = Event->angleDelta().y() / kWheelNotch;
    const bool zoom = Event->modifiers() & Qt::ControlModifier;
    // Accepted before the test for zero, so a purely sideways turn is not passed on to the parent
    // widget either.
    Event->accept();
    if (notches == 0) return;
    // Turning the wheel away from the user goes back in time, or zooms in.
    Form_.PreviewWheel(zoom ? notches : -notches, zoom, TimeAtX(Scene_, Event->position().x()));
    update();
}

void TQtPreviewCanvas::mouseMoveEvent(QMouseEvent* Event) {
    // Mouse moves come in great numbers; the scene is rebuilt only when the form has counted
    // Revision on during the call.
    const unsigned long before = Form_.PaintBox1.Revision;
    Form_.SetPreviewHover(TimeAtX(Scene_, Event->position().x()));
    if (Form_.PaintBox1.Revision != before) update();
}

void TQtPreviewCanvas::leaveEvent(QEvent*) {
    // NaN stands for no time at all: it compares false with every start and end, where a number
    // such as 0 could be a real position.
    Form_.SetPreviewHover(std::numeric_limits<double>::quiet_NaN());
    update();
}

}  // namespace sorvane
