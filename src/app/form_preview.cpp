// The preview page and the status line: what OK would do, shown before it.
#include <algorithm>
#include <string>

#include "app/form.h"
#include "document/notes.h"
#include "engine/engine.h"

namespace sorvane {

namespace {

constexpr const char* kWillTune = " 音符を調整します";
constexpr const char* kNothingToTune = "調整する音符がありません。OK は設定だけを保存します。";
constexpr const char* kUnreadable = "曲を読めません。OK は設定だけを保存します: ";
constexpr const char* kNoVoicebank = "（音源なし: 先行発声は 0）";

}  // namespace

TPreview TForm1::Preview() {
    PreviewProblem_.clear();
    if (!Notes) return TPreview();
    // The first preview keeps the notes as loaded; after a failed OK the
    // form's own notes are tuned already, so they are read again first.
    if (!Loaded_) {
        if (NotesTouched_) ReloadNotes();
        Loaded_ = Notes->CopyNotes();
    }
    std::unique_ptr<TUtauNotes> tuned = Loaded_->CopyNotes();
    if (PhraseMinimumIsZero()) {
        PreviewProblem_ = kPhraseMinTooSmall;
    } else if (tuned->Count > 0) {
        TUtauVetra tuner;
        TRunReport unused;
        RunPasses(tuner, *tuned, unused);
    }
    return BuildPreview(*Loaded_, *tuned);
}

std::string TForm1::StatusText() const {
    if (LoadFailed_) return kUnreadable + LoadError_;
    if (!Notes || Notes->Count == 0) return kNothingToTune;
    std::string text = std::to_string(Notes->Count) + kWillTune;
    if (NoVoicebankRead()) text += kNoVoicebank;
    return text;
}

namespace {

constexpr const char* kNoteOpen = "]「";
constexpr const char* kWindowSection = "Window";
constexpr const char* kWidthValue = "ClientWidth";
constexpr const char* kHeightValue = "ClientHeight";
constexpr int kLargestSide = 10000;  // pixels at 96 dpi; anything larger is a damaged value
constexpr const char* kNoteClose = "」 ";

}  // namespace

void TForm1::RefreshPreview() {
    Shown_ = Preview();
    if (!PreviewFitted_) {
        PreviewView_ = FitAll(Shown_);
        PreviewFitted_ = true;
    } else {
        // Kept where the user looked, within what there is now.
        PreviewView_ = Scrolled(PreviewView_, Shown_, 0);
    }
    Touch(PaintBox1);
}

TPlotScene TForm1::PreviewScene(double Width, double Height, double Scale) const {
    return BuildPlotScene(Shown_, PreviewView_, Width, Height, Scale);
}

void TForm1::PreviewWheel(double Notches, bool Zoom, double AnchorMs) {
    PreviewView_ = Zoom ? Zoomed(PreviewView_, Shown_, Notches, AnchorMs) : Scrolled(PreviewView_, Shown_, Notches);
    Touch(PaintBox1);
}

void TForm1::btn_PreviewAllClick() {
    PreviewView_ = FitAll(Shown_);
    Touch(PaintBox1);
}

void TForm1::SetPreviewHover(double TimeMs) {
    const int at = TimeMs == TimeMs ? NoteAt(Shown_, TimeMs) : -1;
    std::string text;
    if (at >= 0) {
        const TPreviewNote& n = Shown_.Notes[static_cast<std::size_t>(at)];
        text = "[" + n.Section + kNoteOpen + n.Lyric + kNoteClose + NoteName(n.NoteNum);
    }
    if (text == PreviewHover_) return;
    PreviewHover_ = text;
    Touch(PaintBox1);
}

void TForm1::SetWindowSize(int Width, int Height) {
    const int width = std::clamp(Width, kClientWidth, kLargestSide);
    const int height = std::clamp(Height, kClientHeight, kLargestSide);
    if (width == WindowWidth_ && height == WindowHeight_) return;
    WindowWidth_ = width;
    WindowHeight_ = height;
    WindowSized_ = true;
}

void TForm1::LoadWindowSize() {
    TStoreSession session(Store_);
    WindowWidth_ = std::clamp(Store_.ReadInteger(kWindowSection, kWidthValue, kClientWidth), kClientWidth, kLargestSide);
    WindowHeight_ =
        std::clamp(Store_.ReadInteger(kWindowSection, kHeightValue, kClientHeight), kClientHeight, kLargestSide);
}

// Only a size the user chose is written, so a run that never showed the
// window leaves the section as it was.
void TForm1::StoreWindowSize() {
    if (!WindowSized_) return;
    TStoreSession session(Store_);
    Store_.WriteInteger(kWindowSection, kWidthValue, WindowWidth_);
    Store_.WriteInteger(kWindowSection, kHeightValue, WindowHeight_);
}

}  // namespace sorvane
