// Copying a loaded document: the notes live in one block and point at each
// other, so a copy must point at its own notes, never back into the original.
#include <cstddef>
#include <new>

#include "document/notes.h"

namespace sorvane {

std::unique_ptr<TUtauNotes> TUtauNotes::CopyNotes() const {
    auto copy = std::make_unique<TUtauNotes>(Ui_, Decoder_);
    copy->FilePath = FilePath;
    copy->OrigTempo = OrigTempo;
    copy->Count = Count;
    copy->Tempo = Tempo;
    copy->VoiceDir = VoiceDir;
    copy->HadBom = HadBom;
    copy->NoteTexts_ = NoteTexts_;
    copy->VoicebankRead_ = VoicebankRead_;

    // Every note that made it into the list lies at the front of the block,
    // in list order.
    std::size_t used = 0;
    for (const TUtauNote* n : NoteList) used += n != nullptr ? 1 : 0;
    copy->Storage_ = RoomForNotes(used);
    const TUtauNote* from = Storage_.get();
    TUtauNote* to = copy->Storage_.get();
    for (std::size_t i = 0; i < used; ++i) new (to + i) TUtauNote();
    copy->Storage_.get_deleter().Made = used;
    auto same = [&](const TUtauNote* n) -> TUtauNote* { return n != nullptr ? to + (n - from) : nullptr; };

    for (std::size_t i = 0; i < used; ++i) {
        to[i] = from[i];
        to[i].NextNote = same(from[i].NextNote);
        to[i].PrevNote = same(from[i].PrevNote);
        to[i].PhrasePrevNote = same(from[i].PhrasePrevNote);
    }
    copy->NoteList.reserve(NoteList.size());
    for (const TUtauNote* n : NoteList) copy->NoteList.push_back(same(n));
    copy->PrevContextNote = same(PrevContextNote);
    copy->FirstNote = same(FirstNote);
    copy->LastNote = same(LastNote);
    copy->NextContextNote = same(NextContextNote);
    return copy;
}

}  // namespace sorvane
