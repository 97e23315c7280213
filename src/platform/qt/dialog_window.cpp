#include "platform/qt/dialog_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <exception>
#include <utility>

#include "app/form.h"
#include "app/sync_scope.h"
#include "platform/qt/dialog_font.h"
#include "platform/qt/native_control.h"
#include "platform/qt/preview_canvas.h"
#include "platform/qt/ui_services_qt.h"

namespace sorvane {
namespace {

// The preview follows a change this long after the last one (ms).
constexpr int kPreviewDelayMs = 150;

}  // namespace

TQtDialogWindow::TQtDialogWindow(TForm1& Form, TErrorSink ShowError)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Form_(Form),
      ShowError_(std::move(ShowError)),
      Pages_(nullptr),
      Natives_(),
      DrawnItems_(),
      DrawnRevision_(0),
      DrawnPage_(-2),
      Syncing_(false),
      Closing_(false),
      PreviewPause_(this),
      Loop_() {
    setWindowTitle(ToQString(kFormCaption));
    setWindowIcon(QIcon(":/sorvane.ico"));
    setFont(DialogFont());
    setFixedSize(kClientWidth, kClientHeight);
    CreateControls();
    PreviewPause_.setSingleShot(true);
    PreviewPause_.setInterval(kPreviewDelayMs);
    connect(&PreviewPause_, &QTimer::timeout, this, [this] { RefreshPreview(); });
    try {
        Form_.RefreshPreview();  // the preview page opens fitted to the selection
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
    for (std::size_t i = 0; i < Natives_.size(); ++i) Apply(static_cast<int>(i));
    DrawnRevision_ = Form_.Revision();
    ApplyVisibility();
}

TQtDialogWindow::~TQtDialogWindow() {
    // Widgets going away move the focus out of an edit box; that is no leaving of it.
    Closing_ = true;
    for (QWidget* native : Natives_)
        if (native) native->removeEventFilter(this);
}

void TQtDialogWindow::Open() {
    Closing_ = false;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect place(QPoint(0, 0), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
    for (QWidget* native : Natives_) {
        if (native && native->isVisibleTo(this) && native->focusPolicy() & Qt::TabFocus) {
            native->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

int TQtDialogWindow::RunModal() {
    if (!isVisible()) Open();
    if (!Form_.CloseRequested()) Loop_.exec();
    return 0;
}

QWidget* TQtDialogWindow::ControlWidget(const std::string& Name) const {
    const int index = Form_.IndexOf(Name);
    return index >= 0 && static_cast<std::size_t>(index) < Natives_.size() ? Natives_[index] : nullptr;
}

int TQtDialogWindow::IndexOfWidget(const QObject* Widget) const {
    for (std::size_t i = 0; i < Natives_.size(); ++i)
        if (Natives_[i] && Natives_[i] == Widget) return static_cast<int>(i);
    return -1;
}

void TQtDialogWindow::CreateControls() {
    TSyncScope sync(Syncing_);  // adding the first tab picks it: no event of the user
    const auto& controls = Form_.Controls();
    Natives_.assign(controls.size(), nullptr);
    DrawnItems_.assign(controls.size(), {});
    // Widgets are made in the form's order, which Qt takes as the Tab order;
    // those made after the tab widget lie above it, on its pages.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const TControl& c = controls[i];
        if (c.Kind == TControlKind::Page) {
            if (Pages_) Pages_->addTab(new QWidget(Pages_), ToQString(c.Caption));
            continue;
        }
        QWidget* native = c.Kind == TControlKind::PaintBox ? new TQtPreviewCanvas(Form_, this)
                                                           : CreateNativeControl(c, this);
        Natives_[i] = native;
        DrawnItems_[i] = c.Items;
        PlaceNativeControl(native, c);
        if (!c.Tooltip.empty()) native->setToolTip(ToQString(c.Tooltip));
        if (c.Kind == TControlKind::PageControl) {
            Pages_ = static_cast<QTabWidget*>(native);
            // A click on a tab takes the focus, as on Windows: an edit box
            // left for the tabs gets its range rule first.
            Pages_->tabBar()->setFocusPolicy(Qt::StrongFocus);
        }
        Connect(static_cast<int>(i));
    }
}


void TQtDialogWindow::TurnPage(int Step) {
    const int count = Pages_ ? Pages_->count() : 0;
    if (count == 0) return;
    const int page = (Form_.PageControl1.ItemIndex + Step + count) % count;
    Forward([&] { Form_.PageChanged(page); });
}

// The widgets report only what the user did: the view's own changes go
// through calls that raise no user signal (setText, setChecked,
// setCurrentIndex), and the page widget is watched while Syncing_ is clear.
void TQtDialogWindow::Connect(int Index) {
    const TControl& c = Form_.Controls()[static_cast<std::size_t>(Index)];
    QWidget* native = Natives_[static_cast<std::size_t>(Index)];
    switch (c.Kind) {
        case TControlKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(native);
            connect(edit, &QLineEdit::textEdited, this,
                    [this, Index](const QString& text) { Forward([&] { Form_.TextChanged(Index, ToUtf8(text)); }); });
            edit->installEventFilter(this);
            break;
        }
        case TControlKind::CheckBox:
            connect(static_cast<QCheckBox*>(native), &QCheckBox::clicked, this, [this, Index](bool checked) {
                Forward([&] { Form_.CheckChanged(Index, checked); });
                Apply(Index);  // a box that its handler checks again (scale transition)
            });
            break;
        case TControlKind::Button:
            connect(static_cast<QPushButton*>(native), &QPushButton::clicked, this, [this, Index] {
                if (Index == Form_.IndexOf("Button1")) ClickOk();
                else Forward([&] { Form_.ButtonClicked(Index); });
            });
            break;
        case TControlKind::KeyList:
        case TControlKind::PresetCombo: {
            auto* list = static_cast<QComboBox*>(native);
            connect(list, qOverload<int>(&QComboBox::activated), this,
                    [this, Index](int item) { Forward([&] { Form_.ItemSelected(Index, item); }); });
            if (QLineEdit* field = list->lineEdit()) {
                connect(field, &QLineEdit::textEdited, this, [this, Index](const QString& text) {
                    Forward([&] { Form_.TextChanged(Index, ToUtf8(text)); });
                });
            }
            break;
        }
        case TControlKind::PageControl:
            connect(Pages_, &QTabWidget::currentChanged, this, [this](int page) {
                if (!Syncing_) Forward([&] { Form_.PageChanged(page); });
            });
            break;
        default: break;
    }
}

// ---- Events ----

template <typename TEvent>
void TQtDialogWindow::Forward(TEvent&& Event) {
    try {
        Event();
        Refresh();
        if (!Form_.CloseRequested()) PreviewPause_.start();
        CloseIfAsked();
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
}

void TQtDialogWindow::RefreshPreview() {
    try {
        Form_.RefreshPreview();
        Refresh();
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
}

// OK: an error of the run gets the error box, and the dialog stays open.
void TQtDialogWindow::ClickOk() {
    Forward([&] {
        try {
            Form_.Button1Click();
        } catch (const std::exception& e) {
            Refresh();
            ReportError(e.what());
        }
    });
}

void TQtDialogWindow::ReportError(const std::string& Text) {
    if (ShowError_) {
        ShowError_(Text);
        return;
    }
    TQtUiServices box;
    box.SetOwner(this);
    box.ShowError(Text);
}

// The dialog's keys reach it when the control that has the focus does not
// use them: an open list closes with Escape first, and the next Escape is
// キャンセル; Ctrl+Tab and Ctrl+Shift+Tab turn the page.
void TQtDialogWindow::keyPressEvent(QKeyEvent* Event) {
    const Qt::KeyboardModifiers mods = Event->modifiers() & ~Qt::KeypadModifier;
    if (Event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        Forward([&] { Form_.ButtonClicked(Form_.IndexOf("Button2")); });
    } else if (Event->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
        TurnPage(1);
    } else if (Event->key() == Qt::Key_Backtab && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        TurnPage(-1);
    } else {
        QWidget::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

bool TQtDialogWindow::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::FocusOut) {
        const int index = IndexOfWidget(Watched);
        if (index >= 0) OnEditLostFocus(index, static_cast<QFocusEvent*>(Event)->reason());
    }
    return QWidget::eventFilter(Watched, Event);
}

void TQtDialogWindow::OnEditLostFocus(int Index, Qt::FocusReason Reason) {
    // Only a move to another control of the dialog leaves the box; a message
    // box, a menu or another program taking the focus does not.
    if (Closing_ || !isVisible() || Reason == Qt::ActiveWindowFocusReason || Reason == Qt::PopupFocusReason) return;
    QWidget* next = QApplication::focusWidget();
    if (next && next != this && !isAncestorOf(next)) return;
    Forward([&] { Form_.EditExited(Index); });
}

void TQtDialogWindow::closeEvent(QCloseEvent* Event) {
    if (!Closing_ && !Form_.CloseRequested()) {
        Forward([&] { Form_.CloseClicked(); });
        if (!Form_.CloseRequested()) {
            Event->ignore();
            return;
        }
    }
    Event->accept();
    Loop_.quit();
}

void TQtDialogWindow::CloseIfAsked() {
    if (!Form_.CloseRequested() || Closing_) return;
    Closing_ = true;
    close();
    Loop_.quit();
}

// ---- Redrawing what the form changed ----

void TQtDialogWindow::Refresh() {
    const auto& controls = Form_.Controls();
    for (std::size_t i = 0; i < controls.size() && i < Natives_.size(); ++i)
        if (controls[i].Revision > DrawnRevision_) Apply(static_cast<int>(i));
    DrawnRevision_ = Form_.Revision();
    ApplyVisibility();
}

void TQtDialogWindow::Apply(int Index) {
    QWidget* native = Natives_[static_cast<std::size_t>(Index)];
    if (!native) return;
    const TControl& c = Form_.Controls()[static_cast<std::size_t>(Index)];
    TSyncScope sync(Syncing_);
    switch (c.Kind) {
        case TControlKind::Status: ApplyStatus(Index); break;
        case TControlKind::PaintBox: native->update(); break;
        case TControlKind::CheckBox: static_cast<QCheckBox*>(native)->setChecked(c.Checked); break;
        case TControlKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(native);
            if (ToUtf8(edit->text()) != c.Text) edit->setText(ToQString(c.Text));
            break;
        }
        case TControlKind::KeyList: {
            auto* list = static_cast<QComboBox*>(native);
            ApplyItems(Index);
            if (list->currentIndex() != c.ItemIndex) list->setCurrentIndex(c.ItemIndex);
            break;
        }
        case TControlKind::PresetCombo: {
            auto* combo = static_cast<QComboBox*>(native);
            QLineEdit* field = combo->lineEdit();
            const int caret = field->cursorPosition();
            ApplyItems(Index);
            // Unselecting empties the text; the typed text and the caret stay.
            if (combo->currentIndex() != c.ItemIndex) combo->setCurrentIndex(c.ItemIndex);
            if (ToUtf8(field->text()) != c.Text) {
                field->setText(ToQString(c.Text));
                field->setCursorPosition(caret);
            }
            break;
        }
        case TControlKind::PageControl:
            if (Pages_->currentIndex() != c.ItemIndex) Pages_->setCurrentIndex(c.ItemIndex);
            break;
        default: break;
    }
    if (native->isEnabled() != c.Enabled) native->setEnabled(c.Enabled);
}

// One line, cut with an ellipsis where it does not fit; the whole text is its tooltip.
void TQtDialogWindow::ApplyStatus(int Index) {
    const TControl& c = Form_.Controls()[static_cast<std::size_t>(Index)];
    auto* status = static_cast<QLabel*>(Natives_[static_cast<std::size_t>(Index)]);
    const QString text = ToQString(c.Caption);
    status->setText(status->fontMetrics().elidedText(text, Qt::ElideRight, status->contentsRect().width()));
    status->setToolTip(ToQString(c.Tooltip));
}

void TQtDialogWindow::ApplyItems(int Index) {
    const TControl& c = Form_.Controls()[static_cast<std::size_t>(Index)];
    std::vector<std::string>& drawn = DrawnItems_[static_cast<std::size_t>(Index)];
    if (drawn == c.Items) return;
    auto* list = static_cast<QComboBox*>(Natives_[static_cast<std::size_t>(Index)]);
    list->clear();
    for (const std::string& item : c.Items) list->addItem(ToQString(item));
    list->setCurrentIndex(-1);
    drawn = c.Items;
}

void TQtDialogWindow::ApplyVisibility() {
    const int page = Form_.PageControl1.ItemIndex;
    if (page == DrawnPage_) return;
    const auto& controls = Form_.Controls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (QWidget* native = Natives_[i]) native->setVisible(Form_.IsVisible(controls[i]));
    DrawnPage_ = page;
}

}  // namespace sorvane
