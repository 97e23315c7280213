#pragma once
#include <QWidget>

#include "preview/plot_scene.h"

namespace sorvane {

class TForm1;

// The preview page's drawing area (the form's PaintBox1): the scene the form
// builds for the area's size, drawn with QPainter, antialiased, so it shows
// what the SVG and the Windows page show, with the note under the mouse (or
// why OK would refuse) named in its top right corner. The wheel and the
// mouse are the form's to interpret: turning the wheel away from the user
// goes back in time, with Ctrl it zooms in; the canvas only says where.
class TQtPreviewCanvas : public QWidget {
public:
    TQtPreviewCanvas(TForm1& Form, QWidget* Parent);

    // The scene as drawn last, in the widget's device-independent pixels.
    const TPlotScene& Scene() const { return Scene_; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    TForm1& Form_;
    TPlotScene Scene_;
};

}  // namespace sorvane
