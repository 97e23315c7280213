// The engine's own lookups: each index is built on its first use in a pass,
// so a pass that only scales never builds the pitch index and the other way
// round.
#include "document/notes.h"
#include "engine/env_range_index.h"
#include "engine/note_lookup.h"
#include "engine/note_pieces.h"
#include "engine/pitch_index.h"

namespace sorvane {
namespace {

class TIndexedLookup : public TNoteLookup {
public:
    void Attach(TUtauNotes& Notes) override {
        Notes_ = &Notes;
        RangesBuilt_ = false;
        PitchesBuilt_ = false;
    }

    void NoteMoved(int Index) override {
        if (RangesBuilt_) Ranges_.Update(Index);
    }

    void ScaleRange(double T1, double T2, double R1, double R2) override {
        if (!Notes_) return;
        BuildRanges(PerPiece_);
        Ranges_.Scale(T1, T2, R1, R2);
    }

    bool ScaleSteps(const std::vector<TStepBlock>& Blocks, int PerPiece) override {
        if (!Notes_) return false;
        BuildRanges(PerPiece);
        Ranges_.ScaleSteps(Blocks, PerPiece);
        return true;
    }

    bool BeginMeasure(int PerPiece) override {
        if (!Notes_ || RangesBuilt_) return false;
        PerPiece_ = PerPiece;
        Ranges_.BeginBuild(*Notes_, PerPiece);
        return true;
    }

    void MeasurePiece(std::size_t Piece, int First, int End) override { Ranges_.MeasurePiece(Piece, First, End); }

    void EndMeasure() override {
        Ranges_.EndBuild();
        RangesBuilt_ = true;
    }

    double PitchAt(double TimeMs, std::size_t& Hint) override {
        if (!Notes_) return NoPitch;
        // Prepared, this only reads: several threads may ask at once.
        if (!PitchesBuilt_) PreparePitchAt(PerPiece_);
        return Pitches_.PitchAt(TimeMs, Hint);
    }

    void PreparePitchAt(int PerPiece) override {
        PerPiece_ = PerPiece;
        if (!Notes_ || PitchesBuilt_) return;
        Pitches_.Build(*Notes_, PerPiece);
        PitchesBuilt_ = true;
    }

    // A song of a million notes holds over a hundred megabytes of index.
    void Release() noexcept override {
        Ranges_.Clear();
        Pitches_ = TPitchIndex();
        RangesBuilt_ = false;
        PitchesBuilt_ = false;
    }

private:
    void BuildRanges(int PerPiece) {
        PerPiece_ = PerPiece;
        if (RangesBuilt_) return;
        Ranges_.Build(*Notes_, PerPiece);
        RangesBuilt_ = true;
    }

    TUtauNotes* Notes_ = nullptr;
    TEnvRangeIndex Ranges_;
    TPitchIndex Pitches_;
    bool RangesBuilt_ = false;
    bool PitchesBuilt_ = false;
    int PerPiece_ = kNotesPerPiece;  // as last asked, for lookups that do not say
};

}  // namespace

std::unique_ptr<TNoteLookup> MakeIndexedLookup() { return std::make_unique<TIndexedLookup>(); }

}  // namespace sorvane
