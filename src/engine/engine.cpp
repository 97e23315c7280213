#include "engine/engine.h"

#include <utility>

#include "document/notes.h"
#include "document/voicebank.h"
#include "engine/note_pieces.h"

namespace sorvane {

TUtauVetra::TUtauVetra()
    : PhraseSpace(400),
      PhrasePow(-300),
      PhraseLen(300),
      PitchCenter(-1.0),
      PrepLen(100),
      PrepPowUp(-50),
      PrepPowDown(0),
      NoteLen(100),
      YuriPow(30),
      YuriCycle(30),
      GensuiPow(0.8),
      GensuiCycle(0.5),
      NotePow(-50),
      OverPowUp(50),
      OverPowDown(-10),
      NomalPow(10),
      NomalCycle(300),
      OnkaiLenUp(100),
      OnkaiStartUp(-50),
      OnkaiLenDown(100),
      OnkaiStartDown(-100),
      EnvAttackBand(20),
      EnvAttackVol(1.3),
      EnvAttackStart(-20),
      EnvNoteVol{{{0, 0.1}, {0, 0.3}, {0, 1.1}, {0, 0.5}, {12000, 0.1}}},
      EnvNumDiffVol(0.2),
      EnvGuusuuVol(0.7),
      LongNoteLength(480),
      EnvLongVol(1.4),
      EnvLongPreVol(0.5),
      EnvPhraseMaxVol(1.2),
      EnvPhraseMinVol(0.6),
      EnvPhraseHeadVol(0),
      EnvPhraseFootVol(0),
      EnvBoinVol{{1.0, 1.0, 0.7, 0.75, 0.7, 0.9, 0.5}},
      WorkCycle(150),
      NotesPerPiece(kNotesPerPiece),
      Lookup_(MakeIndexedLookup()) {
    BuildVowelTable();
    EnvNoteVol[1].Key = NoteNameToNum("C3") * 100;
    EnvNoteVol[2].Key = NoteNameToNum("C5") * 100;
    EnvNoteVol[3].Key = NoteNameToNum("C6") * 100;
    EnvPhraseHeadVol = 1.0 / EnvPhraseMinVol;
    EnvPhraseFootVol = 1.0 / EnvPhraseMinVol;
}

// The same rule the voicebank's prefix.map reader uses for its note names.
int TUtauVetra::NoteNameToNum(const std::string& Name) { return ParseNoteName(Name); }

TUtauVetra::~TUtauVetra() = default;

void TUtauVetra::UseLookup(std::unique_ptr<TNoteLookup> Lookup) {
    if (Lookup) Lookup_ = std::move(Lookup);
}

TUtauVetra::TPass TUtauVetra::BeginPass() {
    if (!Notes || Notes->Count <= 0) return TPass(nullptr);
    Lookup_->Attach(*Notes);
    return TPass(this);
}

void TUtauVetra::ReleaseRoom() noexcept {
    Lookup_->Release();
    std::vector<TScaleStep>().swap(Steps_);
    std::vector<TStepBlock>().swap(Blocks_);
    std::vector<std::array<double, 5>>().swap(Factors_);
}

void TUtauVetra::ScaleEnvRange(double T1, double T2, double R1, double R2) {
    if (const TPass Pass = BeginPass()) ScaleInPass(T1, T2, R1, R2);
}

void TUtauVetra::ScaleInPass(double T1, double T2, double R1, double R2) {
    const TScaleStep Step = RangeStep(T1, T2, R1, R2);
    if (Step.Kind == TScaleStep::Range) Lookup_->ScaleRange(Step.T1, Step.T2, Step.R1, Step.R2);
}

TScaleStep TUtauVetra::RangeStep(double T1, double T2, double R1, double R2) {
    TScaleStep Step;
    if (T1 == T2) return Step;
    if (T1 > T2) {
        std::swap(T1, T2);
        std::swap(R1, R2);
    }
    Step.Kind = TScaleStep::Range;
    Step.T1 = T1;
    Step.T2 = T2;
    Step.R1 = R1;
    Step.R2 = R2;
    return Step;
}

std::vector<std::array<double, 5>>& TUtauVetra::FactorRoom() {
    Factors_.resize(static_cast<std::size_t>(Notes->Count));
    return Factors_;
}

void TUtauVetra::RunSteps() {
    if (Lookup_->ScaleSteps(Steps_, Blocks_, NotesPerPiece)) return;
    for (const TScaleStep& Step : Steps_) {
        if (Step.Kind == TScaleStep::Range)
            Lookup_->ScaleRange(Step.T1, Step.T2, Step.R1, Step.R2);
        else if (Step.Kind == TScaleStep::Own)
            ScaleOwnPoints(*Notes->GetNote(Step.Note), Step.Factors);
    }
}

}  // namespace sorvane
