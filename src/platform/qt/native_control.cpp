#include "platform/qt/native_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace sorvane {
namespace {

QComboBox* MakeList(const TControl& C, QWidget* Parent, bool Editable) {
    auto* list = new QComboBox(Parent);
    list->setEditable(Editable);
    if (Editable) {
        // What the user types is the name as it stands: no completion from
        // the list and no entry added by Enter.
        list->setCompleter(nullptr);
        list->setInsertPolicy(QComboBox::NoInsert);
        // Nor does leaving the box with a listed name typed pick that entry:
        // only a pick from the list selects one.
        QObject::disconnect(list->lineEdit(), &QLineEdit::editingFinished, list, nullptr);
    }
    for (const std::string& item : C.Items) list->addItem(ToQString(item));
    // A list that drops down under the box, as high as the form asks,
    // rather than one laid over the box (Fusion's way), which with 84 notes
    // fills the screen.
    list->setStyleSheet("QComboBox { combobox-popup: 0; }");
    const int rows = C.DropDownHeight / std::max(1, C.Bounds.Height);
    if (rows > 0) list->setMaxVisibleItems(rows);
    return list;
}

}  // namespace

QString ToQString(const std::string& Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

std::string ToUtf8(const QString& Text) { return Text.toUtf8().toStdString(); }

QWidget* CreateNativeControl(const TControl& C, QWidget* Parent) {
    switch (C.Kind) {
        case TControlKind::Label: {
            auto* label = new QLabel(ToQString(C.Caption), Parent);
            label->setTextFormat(Qt::PlainText);
            return label;
        }
        case TControlKind::Rule: {
            auto* rule = new QFrame(Parent);
            rule->setFrameShape(QFrame::HLine);
            rule->setFrameShadow(QFrame::Sunken);
            return rule;
        }
        case TControlKind::CheckBox: return new QCheckBox(ToQString(C.Caption), Parent);
        case TControlKind::Edit: return new QLineEdit(ToQString(C.Text), Parent);
        case TControlKind::KeyList: return MakeList(C, Parent, false);
        case TControlKind::PresetCombo: return MakeList(C, Parent, true);
        case TControlKind::Button: {
            auto* button = new QPushButton(ToQString(C.Caption), Parent);
            // Enter presses no button by itself (the input method confirms
            // its conversions with it); Space presses the focused one.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
        case TControlKind::PageControl: return new QTabWidget(Parent);
        case TControlKind::Status: {
            // Its text is set, cut to fit, by the view.
            auto* status = new QLabel(Parent);
            status->setTextFormat(Qt::PlainText);
            return status;
        }
        case TControlKind::PaintBox: break;  // the view's own canvas (TQtPreviewCanvas)
        case TControlKind::Page: break;
    }
    return nullptr;
}

void PlaceNativeControl(QWidget* Widget, const TControl& C) {
    QRect place(C.Bounds.Left, C.Bounds.Top, C.Bounds.Width, C.Bounds.Height);
    const bool hasCaption = C.Kind == TControlKind::Label || C.Kind == TControlKind::CheckBox;
    if (hasCaption) place.setWidth(std::max(place.width(), Widget->sizeHint().width()));
    if (C.Kind != TControlKind::Rule && C.Kind != TControlKind::PageControl) {
        const int needed = std::max(Widget->minimumSizeHint().height(), hasCaption ? Widget->sizeHint().height() : 0);
        if (needed > place.height()) {
            const int grow = needed - place.height();
            place.adjust(0, -(grow / 2), 0, grow - grow / 2);
        }
    }
    Widget->setGeometry(place);
}

}  // namespace sorvane
