#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/file_view.h"
#include "document/first_match_index.h"
#include "document/text_decoder.h"

namespace sorvane {

class TUiServices;

// Gives a block of big_blocks.h back.
struct TBigBlockGiver {
    std::size_t Bytes = 0;
    void operator()(void* Block) const noexcept;
};

// One oto.ini line as a lookup gives it. Of the line's numbers only the two
// that notes take are kept; the others are checked when the line is read.
struct TGenon {
    std::string FileName;  // relative to VoiceDir, "\" separated: sub\a.wav
    std::string Alias;
    double PreUtterance = 0;  // ms
    double VoiceOverlap = 0;  // ms
};

// What a note takes from the entry a lookup finds; Found is false (and both
// values 0) when the lookup finds no entry or one without an alias.
struct TVoiceValues {
    bool Found = false;
    double PreUtterance = 0;
    double VoiceOverlap = 0;
};

// One prefix.map row.
struct TPreFix {
    std::string Prefix;
    std::string Suffix;
};

// The voicebank's oto.ini tree and prefix.map. Lookups go through an index
// built once after the scan, so each is a hash lookup, yet they return the
// first matching entry in reading order.
class TVoicebank {
public:
    // Real banks are one or two folders deep; a VoiceDir of "/" or a bank
    // with a link to the disk's root must not scan the whole disk.
    struct TScanLimits {
        int Depth = 8;          // folders below VoiceDir entered, at most
        int Folders = 100000;   // folders scanned, at most
    };

    // Empties every table.
    void Clear();
    // Scans VoiceDir's oto.ini tree (every real folder once, however many
    // links lead to it, entries in sorted name order) and reads its
    // prefix.map. A scan that reaches a limit stops there and warns. A missing
    // directory or file is no error; a numeric oto.ini field that does not
    // convert throws ReadError.
    void Load(const std::string& VoiceDir, const TTextDecoder& Decoder, TUiServices& Ui);

    TScanLimits ScanLimits;
    // The oto.ini files are parsed in pieces of about this many bytes, cut
    // at line ends, on the platform's task threads (see parallel_tasks.h)
    // and joined in reading order. A bank of less than two pieces is read
    // on this thread.
    std::size_t PieceBytes = 32 * 1024;

    // Entry for an alias: first exact alias, else first file name without
    // extension; a cleared entry (Alias empty) when nothing matches.
    TGenon FindGenon(const std::string& Alias) const;
    // With NoteNum 24..107 the prefix.map's prefix and suffix are tried first.
    TGenon FindGenonForNote(const std::string& Lyric, int NoteNum) const;
    // The same lookups for the values alone, copying no text.
    TVoiceValues Values(std::string_view Alias) const;
    TVoiceValues ValuesForNote(std::string_view Lyric, int NoteNum) const;

    // The entries in reading order.
    std::size_t GenonCount() const { return EntryCount_; }
    TGenon Genon(std::size_t Index) const;

    std::array<TPreFix, 111> PreFixes{};  // by note number, 24..107 filled

private:
    // An entry's file name and alias lie in a text the bank keeps (a file's
    // bytes, a decoded piece of one, or a file read line by line), as in
    // the line: the file name, one separator, the alias. Left unset when
    // made: the table is taken before the pieces fill it.
    struct TEntry {
        const char* FileName;
        std::uint32_t FileNameSize;
        std::uint32_t AliasSize;
        std::uint32_t StemSize;  // the file name without its extension
        std::uint32_t Folder;    // of its oto.ini, in Folders_
        double PreUtterance;
        double VoiceOverlap;
    };
    struct TScanState;
    struct TOtoFile;
    struct TPiece;
    // Lists Dir's oto.ini, then those of its subfolders, depth first.
    // Folders are UTF-8 paths here, so that <filesystem> stays inside
    // voicebank.cpp.
    void ScanOtoIni(TScanState& State, const std::string& Dir, const std::string& Relative, int Depth);
    void ReadOtoFiles(TScanState& State);
    void ParsePiece(TScanState& State, TPiece& Piece, std::string_view Bytes, bool ShiftJis, std::string& Decoded);
    // A file the quick read left (a fault, or a bank near its size limit) is
    // read again line by line, the way that names the fault.
    static void ThrowFirstFault(const TScanState& State, const TOtoFile& File, std::size_t NamesBefore);
    // The whole bank read file by file, line by line, on this thread.
    void ReadOtoFilesByLines(TScanState& State);
    void TakeTables(TScanState& State, std::size_t Entries);
    void PlaceEntry(TScanState& State, std::size_t At, std::string_view FileName, std::string_view Alias,
                    std::uint32_t Folder, double PreUtterance, double VoiceOverlap, bool StemAsBefore);
    void LoadPrefixMap(const std::string& Dir, bool Utf8, const TTextDecoder& Decoder);
    void BuildIndex(TScanState& State);
    const TEntry* Find(std::string_view Alias) const;
    std::string_view AliasOf(std::size_t Entry) const;
    std::string_view FileNameOf(std::size_t Entry) const;  // without its folder
    std::string_view StemOf(std::size_t Entry) const;      // without its folder
    // Whether Name is the entry's folder and stem: "sub\a" for sub\a.wav.
    bool IsStemOf(std::size_t Entry, std::string_view Name) const;
    bool SameStem(std::size_t A, std::size_t B) const;
    // The entry table and the indexes' slots, in one block of the kind the
    // platform may back with large pages (a fresh process would fault in a
    // page for every 4 KB of it), let go of at once.
    std::unique_ptr<void, TBigBlockGiver> Tables_;
    TEntry* Entries_ = nullptr;
    std::size_t EntryCount_ = 0;
    // Every oto.ini's folder below VoiceDir with a "\" after it; empty for VoiceDir.
    std::vector<std::string> Folders_;
    // The oto.ini files' bytes (mapped or read), by file, and the decoded
    // pieces: what the entries lie in. Sized before any entry points into
    // them, and never moved element by element after.
    std::vector<TFileView> FileBytes_;
    std::vector<std::string> Texts_;
    std::vector<TTextFile> LineFiles_;  // read line by line
    TFirstMatchIndex ByAlias_;
    TFirstMatchIndex ByStem_;
};

// Note number of a name such as C4 (60), C#4 (61); 0 for a name shorter than 2.
int ParseNoteName(const std::string& Name);

}  // namespace sorvane
