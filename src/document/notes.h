#pragma once
#include <memory>
#include <string>
#include <vector>

#include "document/note.h"
#include "document/text_decoder.h"
#include "document/ui_services.h"
#include "document/voicebank.h"

namespace sorvane {

// Ends the notes a document made in place in its block, Made of them from
// the block's start, and gives back the block of Room notes.
struct TNotesDeleter {
    std::size_t Made = 0;
    std::size_t Room = 0;
    void operator()(TUtauNote* Notes) const;
};

// The plug-in document: the note list with the selected notes at 1..Count,
// the #PREV note (or an empty entry) at 0 and the #NEXT note (or an empty
// entry) at Count + 1.
class TUtauNotes {
public:
    TUtauNotes(TUiServices& Ui, const TTextDecoder& Decoder);

    // The plug-in file's path, UTF-8; Load reads it and Save replaces it.
    std::string FilePath;
    // A section header without its "]" ends the load with ReadError instead
    // of a warning that keeps the notes read before it.
    bool RefuseDamagedHeaders = false;
    // The note sections are read in pieces of this many on the platform's
    // task threads (see parallel_tasks.h); the notes then join the list in
    // file order, and a fault found is the first in reading order.
    std::size_t PieceSections = 256;

    // Reads FilePath. Returns the number of list entries, 0 when there is no
    // file (after the warning "データがありません。"). Throws ReadError on a
    // value that does not convert or a note whose Tempo stays 0 or negative.
    // Whatever an earlier Load read is dropped first.
    int Load();
    // The same from the file's bytes; FilePath only names the file in
    // messages (and is what Save replaces).
    int Load(const std::string& Bytes);
    // Replaces FilePath atomically with the selected notes' sections; on any
    // failure the file stays as it was and WriteError is thrown.
    void Save();
    // The bytes Save writes, refused (ReadError, WriteError) as Save refuses them.
    std::string SaveToBytes();

    // A copy to run the passes on while this document stays as loaded: the
    // same list, values and annotations, its notes linked among themselves.
    // The voicebank is not copied (only loading looks into it).
    std::unique_ptr<TUtauNotes> CopyNotes() const;

    // Entry Index of the list (nullptr for an empty entry); throws
    // std::out_of_range outside the list.
    TUtauNote* GetNote(int Index) const {
        if (Index < 0 || static_cast<std::size_t>(Index) >= NoteList.size()) ThrowIndexOutOfRange(Index);
        return NoteList[static_cast<std::size_t>(Index)];
    }
    // The sung pitch at TimeMs on the StartMs scale, cents; kNoPitch before every sound.
    double GetPitchAt(double TimeMs) const;
    static constexpr double kNoPitch = 9999;

    double OrigTempo = 0;
    std::vector<TUtauNote*> NoteList;  // nullptr for an empty entry; the notes live in Storage_
    TUtauNote* PrevContextNote = nullptr;
    TUtauNote* FirstNote = nullptr;
    TUtauNote* LastNote = nullptr;
    TUtauNote* NextContextNote = nullptr;
    int Count = 0;
    double Tempo = 0;
    std::string VoiceDir;  // as the host wrote it
    // Read while the notes are loaded, emptied when the load ends.
    TVoicebank Voicebank;
    // Whether VoiceDir gave any oto.ini entry: false when it names no folder
    // (or none with an oto.ini), and the notes then go without their
    // pre-utterance and overlap.
    bool VoicebankRead() const;

    // The file's byte-order mark comes back on Save. Its encoding need not:
    // what Save writes is ASCII, and each header goes back as its own bytes.
    bool HadBom = false;

private:
    [[noreturn]] static void ThrowIndexOutOfRange(int Index);
    // What Save writes, in pieces that follow each other.
    std::vector<std::string> SavedPieces() const;
    void Clear();
    // Decodes Bytes, or the file when Bytes is null.
    TTextFile ReadTextFile(const std::string* Bytes) const;
    // Reads the notes and links them; File is let go on the way.
    int ReadNotes(TTextFile File);
    int ReadNotesFrom(const TTextFile& File);
    struct TSectionsRead;
    void ReadSections(const TTextFile& File, int Index, TSectionsRead& Read);
    void ReadPiece(const TTextFile& File, TSectionsRead& Read, std::size_t Piece);
    void LookUpPiece(const TTextFile& File, TSectionsRead& Read, std::size_t Piece);
    struct TPassEnd;
    TPassEnd TakeNotesInOrder(const TTextFile& File, const TSectionsRead& Read);
    int Finish(std::shared_ptr<char[]> Texts);
    void ReleaseVoicebank();
    void ReadSetting(const TTextFile& File, int Index);
    void RefuseMisplacedContext(const TUtauNote& Note) const;
    [[noreturn]] void RefuseDamagedHeader(const TTextLine& Header) const;
    void Chain(TUtauNote& Note);
    void LinkNotes(TTextFile File);
    void LoadVoicebank();

    // All notes of the file in one block, in file order: the passes sweep
    // them many times, and neighbouring notes side by side in memory keep
    // those sweeps fast on long songs. The load makes them in place, piece
    // by piece on the task threads; Made counts the notes made from the
    // block's start.
    using TNoteStorage = std::unique_ptr<TUtauNote, TNotesDeleter>;
    // Room for Count notes, none made yet.
    static TNoteStorage RoomForNotes(std::size_t Count);
    TNoteStorage Storage_;
    // The notes' section names, headers and pitch-bend lines; shared with copies.
    std::shared_ptr<const char[]> NoteTexts_;
    bool VoicebankRead_ = false;
    TUiServices& Ui_;
    const TTextDecoder& Decoder_;
};

}  // namespace sorvane
