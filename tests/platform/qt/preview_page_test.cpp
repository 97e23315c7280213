// The preview page of the real Linux dialog: it opens on the selection,
// follows a change of a setting after a moment, and the wheel and the mouse
// move and name it, as on Windows.
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "dialog_fixture.h"
#include "support/dialog_scenarios.h"
#include "platform/qt/preview_canvas.h"

namespace sorvane::testing {
namespace {

// The bundled sample song with its voicebank, over the fixture's file.
void UseSampleSong(QtDialogTest& T) {
    const std::string samples = std::filesystem::absolute(std::string(SORVANE_FIXTURES) + "/../../samples").string();
    std::ifstream in(samples + "/sakura.tmp", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string song = bytes.str();
    const std::size_t at = song.find("@SAMPLES@");
    ASSERT_NE(std::string::npos, at) << "sample song not found";
    song.replace(at, 9, samples);
    std::ofstream(std::filesystem::u8path(T.PluginPath), std::ios::binary) << song;
    T.Original = song;
}

// Waits for the timer that asks for the picture again after a change.
void WaitForPicture(QtDialogTest& T, unsigned long Before) {
    for (int i = 0; i < 100 && T.Form->PaintBox1.Revision == Before; ++i) QTest::qWait(20);
    T.Pump();
}

QImage CanvasPicture(QtDialogTest& T) { return T.Native("PaintBox1")->grab().toImage(); }

std::size_t Colours(const QImage& Image) {
    std::set<QRgb> colours;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) colours.insert(Image.pixel(x, y));
    return colours.size();
}

void Wheel(QWidget* Canvas, QPointF At, int Delta, Qt::KeyboardModifiers Modifiers) {
    QWheelEvent e(At, Canvas->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Canvas, &e);
}

TEST_F(QtDialogTest, ThePreviewPageFollowsASettingAndTheWheel) {
    UseSampleSong(*this);
    ThePreviewPageOpensOnTheWholeSelection(*this);
    const QImage before = CanvasPicture(*this);
    EXPECT_GT(Colours(before), 20u) << "an empty picture";

    // The tuned curve is drawn in its colour where the scene has it.
    auto* canvas = static_cast<TQtPreviewCanvas*>(Native("PaintBox1"));
    bool tunedSeen = false;
    for (const TPlotShape& s : canvas->Scene().Shapes) {
        if (s.Role != "tuned-pitch" || s.Points.size() < 3 || tunedSeen) continue;
        const TPlotXY p = s.Points[s.Points.size() / 2];
        if (!canvas->Scene().Roll.Contains(p.X, p.Y)) continue;
        const QColor c = before.pixelColor(static_cast<int>(p.X), static_cast<int>(p.Y));
        tunedSeen = std::abs(c.red() - kTunedColour.R) < 60 && std::abs(c.green() - kTunedColour.G) < 60 &&
                    std::abs(c.blue() - kTunedColour.B) < 60;
    }
    EXPECT_TRUE(tunedSeen) << "the tuned pitch in its colour at a point of its line";

    // A setting changed on the first page: the pitch is no longer tuned.
    ClickTab(0);
    const unsigned long drawn = Form->PaintBox1.Revision;
    Click("cb_UsePitch");
    ClickTab(2);
    WaitForPicture(*this, drawn);
    EXPECT_GT(Form->PaintBox1.Revision, drawn) << "asked for again after the change";
    const QImage after = CanvasPicture(*this);
    ASSERT_EQ(before.size(), after.size());
    int differing = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) differing += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 300) << "the tuned curve is gone from the picture";
    EXPECT_EQ(Form->ShownPreview().TunedPitch, Form->ShownPreview().LoadedPitch);

    // Ctrl+wheel over the picture zooms at the mouse, the wheel scrolls, 全体 fits again.
    const TPlotView whole = Form->PreviewView();
    const QPointF middle(canvas->width() / 2.0, canvas->height() / 2.0);
    Wheel(canvas, middle, 2 * 120, Qt::ControlModifier);
    const TPlotView zoomed = Form->PreviewView();
    EXPECT_NEAR((zoomed.EndMs - zoomed.StartMs) / (whole.EndMs - whole.StartMs), 0.75 * 0.75, 1e-9);
    Wheel(canvas, middle, -120, Qt::NoModifier);
    EXPECT_GT(Form->PreviewView().StartMs, zoomed.StartMs) << "turned towards the user: later in time";
    ThePreviewAllButtonFitsAgain(*this, whole);

    // The mouse over the middle of the first sung note names it.
    canvas->grab();  // drawn at the fitted view
    const TPreviewNote* note = FirstSungNote(Form->ShownPreview());
    ASSERT_NE(nullptr, note);
    const TPlotScene& scene = canvas->Scene();
    const double x = NoteMiddleX(scene, *note, whole);
    QTest::mouseMove(canvas, QPoint(static_cast<int>(x), canvas->height() / 2));
    Pump();
    EXPECT_EQ(HoverText(*note), Form->PreviewHover());
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Original, PluginBytes()) << "nothing is written before OK";
}

// Saves a picture of the preview page beside the test program, named after
// the scale Qt draws at (QT_SCALE_FACTOR), to be looked at and for the README.
TEST_F(QtDialogTest, PictureOfThePreviewPage) {
    UseSampleSong(*this);
    OpenDialog();
    ClickTab(2);
    Window->setFocus();  // no focus frame in the picture
    Pump();
    const QImage image = Window->grab().toImage();
    EXPECT_GT(Colours(image), 20u);
    const std::string file = "linux-dialog-preview-" + std::to_string(qRound(Window->devicePixelRatioF() * 100)) + ".png";
    EXPECT_TRUE(image.save(QString::fromStdString(file))) << file;
}

}  // namespace
}  // namespace sorvane::testing
