/*
 * Sets the engine's default tuning values and runs envelope scaling over the attached notes
 * through a replaceable lookup. A pass begins by attaching the notes to the lookup, and scaling
 * relies on that having happened. Scaling arrives either as one time range or as blocks of queued
 * steps, which the lookup may take whole or leave to be run one by one.
 */
#include "engine/engine.h"

#include <algorithm>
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
    // Keys are note number times 100, so with C4 at 60, C3 gives 4800, C5 7200 and C6 8400,
    // ascending between the fixed end rows 0 and 12000.
    EnvNoteVol[1].Key = NoteNameToNum("C3") * 100;
    EnvNoteVol[2].Key = NoteNameToNum("C5") * 100;
    EnvNoteVol[3].Key = NoteNameToNum("C6") * 100;
    // Derived from the minimum so that their product is 1: 1 / 0.6 is about 1.67.
    EnvPhraseHeadVol = 1.0 / EnvPhraseMinVol;
    EnvPhraseFootVol = 1.0 / EnvPhraseMinVol;
}

// The same rule the voicebank's prefix.map reader uses for its note names.
int TUtauVetra::NoteNameToNum(const std::string& Name) { return ParseNoteName(Name); }

TUtauVetra::~TUtauVetra() = default;

// A null Lookup keeps the current one, so the other methods use Lookup_ unchecked.
void TUtauVetra::UseLookup(std::unique_ptr<TNoteLookup> Lookup) {
    if (Lookup) Lookup_ = std::move(Lookup);
}

// With no notes the pass is empty and tests false, and the lookup is not attached.
TUtauVetra::TPass TUtauVetra::BeginPass() {
    if (!Notes || Notes->Count <= 0) return TPass(nullptr);
    Lookup_->Attach(*Notes);
    return TPass(this);
}

void TUtauVetra::ReleaseRoom() noexcept {
    Lookup_->Release();
    // Swapping with a temporary frees the capacity, which clear() would keep.
    std::vector<TStepBlock>().swap(Blocks_);
}

void TUtauVetra::ScaleEnvRange(double T1, double T2, double R1, double R2) {
    if (const TPass Pass = BeginPass()) ScaleInPass(T1, T2, R1, R2);
}

// Needs a pass already begun; a range that OrderRange rejects changes nothing.
void TUtauVetra::ScaleInPass(double T1, double T2, double R1, double R2) {
    if (OrderRange(T1, T2, R1, R2)) Lookup_->ScaleRange(T1, T2, R1, R2);
}

void TUtauVetra::RunSteps() {
    const bool None = std::all_of(Blocks_.begin(), Blocks_.end(), [](const TStepBlock& B) { return B.Steps.empty(); });
    // A true result means the lookup has applied every step, so running on would scale twice.
    if (None || Lookup_->ScaleSteps(Blocks_, NotesPerPiece)) return;
    // Fallback: blocks and their steps run in stored order.
    for (const TStepBlock& Block : Blocks_) {
        for (const TScaleStep& Step : Block.Steps) {
            if (Step.Kind == TScaleStep::Range)
                Lookup_->ScaleRange(Step.V[0], Step.V[1], Step.V[2], Step.V[3]);
            else
                ScaleOwnPoints(*Notes->GetNote(Step.Note), Step.V);
        }
    }
}

}  // namespace sorvane
