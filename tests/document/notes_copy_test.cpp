#include <gtest/gtest.h>

#include <map>
#include <new>

#include "document/big_blocks.h"
#include "document/document_fixture.h"
#include "document/read_error.h"

namespace sorvane {
namespace {

TEST(NotesCopy, HoldsItsOwnLinkedNotesAndLeavesTheOriginalAlone) {
    testing::TLoadedDocument d(testing::CrLf({
        "[#SETTING]", "Tempo=120", "[#PREV]", "Length=480", "Lyric=R", "NoteNum=60",
        "[#0001]", "Length=480", "Lyric=a", "NoteNum=60", "PBS=-40;0", "PBW=80", "PBY=0",
        "[#0002]", "Length=960", "Lyric=i", "NoteNum=62",
        "[#NEXT]", "Length=480", "Lyric=u", "NoteNum=64",
    }));
    TUtauNotes& original = *d.Notes;
    original.GetNote(2)->PhrasePrevNote = original.GetNote(1);
    const std::unique_ptr<TUtauNotes> copy = original.CopyNotes();

    ASSERT_EQ(copy->NoteList.size(), original.NoteList.size());
    EXPECT_EQ(copy->Count, 2);
    for (std::size_t i = 0; i < copy->NoteList.size(); ++i) {
        TUtauNote* n = copy->NoteList[i];
        ASSERT_NE(n, original.NoteList[i]) << i;
        EXPECT_EQ(n->SectionName(), original.NoteList[i]->SectionName()) << i;
        EXPECT_EQ(n->PrevNote, i > 0 ? copy->NoteList[i - 1] : nullptr) << i;
        EXPECT_EQ(n->NextNote, i + 1 < copy->NoteList.size() ? copy->NoteList[i + 1] : nullptr) << i;
    }
    EXPECT_EQ(copy->GetNote(2)->PhrasePrevNote, copy->GetNote(1));
    EXPECT_EQ(copy->PrevContextNote, copy->GetNote(0));
    EXPECT_EQ(copy->FirstNote, copy->GetNote(1));
    EXPECT_EQ(copy->LastNote, copy->GetNote(2));
    EXPECT_EQ(copy->NextContextNote, copy->GetNote(3));

    copy->GetNote(1)->Portamento.Clear();
    copy->GetNote(1)->Envelope[2].Volume = 7;
    EXPECT_EQ(original.GetNote(1)->Portamento.Count(), 2);
    EXPECT_EQ(original.GetNote(1)->Envelope[2].Volume, 100);
    EXPECT_EQ(copy->GetNote(1)->GetPreUtterance(), original.GetNote(1)->GetPreUtterance());

    // the texts of the notes stay with the copy when the original goes
    d.Notes.reset();
    EXPECT_EQ(copy->GetNote(2)->SectionName(), "#0002");
    EXPECT_EQ(copy->GetNote(1)->RawPBS(), "PBS=-40;0");
    EXPECT_EQ(copy->GetNote(1)->SectionHeaderRaw(), "[#0001]");
}

// Blocks out of the source, by where they start, with the bytes asked for.
std::map<void*, std::size_t>& BlocksOut() {
    static std::map<void*, std::size_t> out;
    return out;
}
std::size_t gBlocksTaken = 0;

void* TakeCounted(std::size_t Bytes) {
    void* const block = ::operator new(Bytes);
    BlocksOut()[block] = Bytes;
    ++gBlocksTaken;
    return block;
}

void GiveCounted(void* Block, std::size_t Bytes) {
    const auto out = BlocksOut().find(Block);
    ASSERT_NE(out, BlocksOut().end()) << "a block the source never gave";
    EXPECT_EQ(out->second, Bytes) << "a block given back with another size than it was taken with";
    BlocksOut().erase(out);
    ::operator delete(Block);
}

// A source that maps its blocks must be told their true size on the way back.
TEST(NotesCopy, TheNotesAndTheirTextsGoBackToTheBlockSourceWithTheSizeTheyWereTakenWith) {
    gBlocksTaken = 0;  // counted from here, so the test also holds when it is repeated
    SetBlockSource({&TakeCounted, &GiveCounted});
    {
        testing::TLoadedDocument d(testing::CrLf({
            "[#SETTING]", "Tempo=120", "[#0000]", "Length=480", "Lyric=a", "NoteNum=60", "PBW=80", "PBY=0",
            "[#0001]", "Length=960", "Lyric=i", "NoteNum=62", "[#0002]", "Length=480", "Lyric=u",
            "NoteNum=64",
        }));
        const std::unique_ptr<TUtauNotes> copy = d.Notes->CopyNotes();
        EXPECT_EQ(gBlocksTaken, 3u);  // the records, their texts, the copy's records
        d.Notes->Load();              // again: the first records go, their texts stay with the copy
        EXPECT_EQ(gBlocksTaken, 5u);
        EXPECT_EQ(BlocksOut().size(), 4u);
        // a load that fails gives its blocks back as well
        EXPECT_THROW(d.Notes->Load(testing::CrLf({"[#SETTING]", "Tempo=120", "[#0000]", "Length=480", "Lyric=a",
                                                  "NoteNum=60", "[#0001]", "Length=x", "Lyric=i"})),
                     ReadError);
        d.Notes.reset();
        EXPECT_EQ(BlocksOut().size(), 2u);
        EXPECT_EQ(copy->GetNote(3)->SectionName(), "#0002");
    }
    SetBlockSource({});
    EXPECT_TRUE(BlocksOut().empty());
}

}  // namespace
}  // namespace sorvane
