// The preview page and the status line: what OK would do, shown before it.
#include <string>

#include "app/form.h"
#include "document/notes.h"
#include "engine/engine.h"

namespace sorvane {

namespace {

constexpr const char* kWillTune = " 音符を調整します";
constexpr const char* kNothingToTune = "調整する音符がありません。OK は設定だけを保存します。";
constexpr const char* kUnreadable = "曲を読めませんでした。OK は設定だけを保存します。理由: ";
constexpr const char* kNoVoicebank = "（音源を読めませんでした。先行発声とオーバーラップは 0 です）";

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

}  // namespace sorvane
