#include "document/notes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "document/big_blocks.h"
#include "document/file_io.h"
#include "document/host_path.h"
#include "document/parallel_tasks.h"
#include "document/read_error.h"
#include "document/stringtools.h"
#include "document/value_limits.h"

namespace sorvane {

namespace {

// Some hosts open the file with a [#VERSION] section; its Charset line names
// the encoding of everything that follows.
bool VersionSectionSaysUtf8(std::string_view bytes) {
    if (StartsWithUtf8Bom(bytes)) bytes.remove_prefix(3);
    if (bytes.substr(0, 10) != "[#VERSION]") return false;
    std::size_t pos = 10;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string line(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        if (IsSectionHeader(line)) break;
        const std::string lower = AsciiLower(line);
        if (lower.rfind("charset=", 0) == 0) {
            const std::string value = lower.substr(8);
            return value == "utf-8" || value == "utf8";
        }
    }
    return false;
}

// Index of the line after a leading [#VERSION] section: UTAU writes one
// before [#SETTING] in some versions.
int SkipVersionSection(const TTextFile& file) {
    if (file.Empty() || file.Text(0) != "[#VERSION]") return 0;
    std::size_t i = 1;
    while (i < file.LineCount() && !IsSectionHeader(file.Text(i))) ++i;
    return static_cast<int>(i);
}

// The note as the user finds it in the editor: its section and its lyric,
// [#0002]「い」. The lyric may stand after the line that failed.
std::string NoteAsUserSees(const TTextFile& file, int header) {
    std::string lyric;
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < file.LineCount() && !IsSectionHeader(file.Text(i)); ++i) {
        const std::string_view text = file.Text(i);
        if (text.rfind("Lyric=", 0) == 0 && text.size() > 6) lyric = std::string(text.substr(6));
    }
    const std::string section(file.Text(static_cast<std::size_t>(header)));
    return lyric.empty() ? section : section + "「" + lyric + "」";
}

// What the user needs to find the note that stopped the reading.
[[noreturn]] void ThrowNamingTheNote(const ReadError& e, const TTextFile& file, int header) {
    throw ReadError(e.File, e.Line, e.Key, e.Value,
                    std::string(e.what()) + "\n音符: " + NoteAsUserSees(file, header));
}

bool IsCurveLine(std::string_view text) {
    return text.size() >= 4 && text[0] == 'P' && text[1] == 'B' && text[3] == '=' &&
           (text[2] == 'S' || text[2] == 'W' || text[2] == 'Y' || text[2] == 'M');
}

// What a piece of the file's lines holds: its note sections (those from
// line First on, the first at FirstNote), and room enough for the texts
// their notes keep (KeepNoteTexts): every header's bytes (and its text where
// it differs), every pitch-bend line's bytes, every lyric. Lead is the room
// of the lines before its first note, which belong to the note before.
// Largest is the line of the largest text by the measure an allocation
// failure names (text and bytes of a header, a lyric's whole line).
struct TPieceCount {
    std::size_t Notes = 0;
    std::size_t FirstNote = 0;
    std::size_t Lead = 0;
    std::size_t Own = 0;
    std::size_t Largest = 0;
    std::size_t LargestSize = 0;
};

void CountLines(const TTextFile& file, std::size_t from, std::size_t to, std::size_t first, TPieceCount& count) {
    for (std::size_t i = from; i < to; ++i) {
        const std::string_view text = file.Text(i);
        std::size_t size = 0;
        std::size_t kept = 0;
        if (IsSectionHeader(text)) {
            if (i >= first && count.Notes++ == 0) count.FirstNote = i;
            const std::string_view raw = file.Line(i).Raw;
            size = text.size() + raw.size();
            kept = text.data() == raw.data() && text.size() == raw.size() ? raw.size() : size;
        } else if (IsCurveLine(text)) {
            size = kept = file.Line(i).Raw.size();
        } else if (text.size() >= 6 && text[0] == 'L' && text.substr(0, 6) == "Lyric=") {
            size = text.size();
            kept = size - 6;
        } else {
            continue;
        }
        (count.Notes == 0 ? count.Lead : count.Own) += kept;
        if (size > count.LargestSize) {
            count.LargestSize = size;
            count.Largest = i;
        }
    }
}

// The file's lines in pieces of PieceLines, counted on the task threads.
// Each piece reads the sections whose headers lie in it, into the notes and
// the room that follow those of the pieces before.
struct TPieces {
    std::vector<TPieceCount> Counts;
    // Of each piece: its first note, and its room, which ends where the next
    // piece with a note begins (a long section reaches over several pieces).
    std::vector<std::size_t> NotesBefore, TextsAt, TextsEnd;
    std::size_t Notes = 0, Bytes = 0, Largest = 0;
};

TPieces CountPieces(const TTextFile& file, std::size_t first, std::size_t pieceLines) {
    TPieces pieces;
    const std::size_t lines = file.LineCount();
    pieces.Counts.resize((lines + pieceLines - 1) / pieceLines);
    RunTasks(pieces.Counts.size(), [&](std::size_t piece) {
        CountLines(file, piece * pieceLines, std::min(lines, (piece + 1) * pieceLines), first, pieces.Counts[piece]);
    });
    std::size_t largest = 0;
    for (const TPieceCount& count : pieces.Counts) {
        pieces.Bytes += count.Lead;
        pieces.NotesBefore.push_back(pieces.Notes);
        pieces.TextsAt.push_back(pieces.Bytes);
        pieces.Notes += count.Notes;
        pieces.Bytes += count.Own;
        if (count.LargestSize > largest) {
            largest = count.LargestSize;
            pieces.Largest = count.Largest;
        }
    }
    pieces.TextsEnd.resize(pieces.Counts.size());
    std::size_t end = pieces.Bytes;
    for (std::size_t piece = pieces.Counts.size(); piece-- > 0;) {
        pieces.TextsEnd[piece] = end;
        if (pieces.Counts[piece].Notes != 0) end = pieces.TextsAt[piece];
    }
    return pieces;
}

// The room of one section's texts in the notes' block of texts, which is
// reserved once: the block never moves, so views into it stay valid. Pages of
// the room left unused are never touched and cost no memory.
struct TTextRoom {
    char* At;
    char* const End;

    void Keep(std::string_view& text) {
        if (text.size() > static_cast<std::size_t>(End - At)) throw std::logic_error("note texts beyond their reservation");
        text.copy(At, text.size());
        text = std::string_view(At, text.size());
        At += text.size();
    }
};

// A note's texts are views into the file's text as ReadSection leaves them;
// they move into the document's block, so the file's text (many times
// larger) can go when the load ends.
void KeepNoteTexts(TUtauNote& note, TSectionTexts texts, TTextRoom& room, const char* base) {
    const std::string_view header = texts.HeaderRaw;
    const bool nameInHeader = header.size() >= 2 && header.substr(1, header.size() - 2) == texts.Name;
    room.Keep(texts.HeaderRaw);
    if (nameInHeader) {
        texts.Name = texts.HeaderRaw.substr(1, header.size() - 2);
    } else {
        room.Keep(texts.Name);
    }
    for (std::string_view* raw : {&texts.PBW, &texts.PBY, &texts.PBS, &texts.PBM, &texts.Lyric}) room.Keep(*raw);
    note.UseTexts(base, texts);
}

// What reading a piece of sections left for the pass that takes the notes
// in order: where it stopped, at a fault or at a header without "]".
struct TPieceOutcome {
    std::size_t StopAt = static_cast<std::size_t>(-1);  // the note
    int StopHeader = 0;        // the line of its header
    std::exception_ptr Fault;  // null when that header is damaged
    bool LookedUp = false;     // the voicebank lookups of its notes are made
    // The first note before StopAt whose lookup failed, and its fault.
    std::size_t LookupFaultAt = static_cast<std::size_t>(-1);
    std::exception_ptr LookupFault;
};


// Where [#SETTING] at Index ends: the next header, -2 at the end of the
// file, -1 when the line at Index is no [#SETTING].
int SettingEnd(const TTextFile& file, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= file.LineCount() || file.Text(index) != "[#SETTING]") return -1;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < file.LineCount(); ++i) {
        if (IsSectionHeader(file.Text(i))) return static_cast<int>(i);
    }
    return -2;
}

// The tempo the Tempo lines of [#SETTING] at Index leave, 0 without one,
// worked out without ReadSetting, which refuses a line that does not give
// one: when ReadSetting takes the file, it sets the same.
double SettingTempo(const TTextFile& file, int index) {
    const int end = SettingEnd(file, index);
    if (end == -1) return 0;
    const std::size_t lines = end == -2 ? file.LineCount() : static_cast<std::size_t>(end);
    double tempo = 0;
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < lines; ++i) {
        const std::string_view text = file.Text(i);
        const std::size_t eq = text.find('=');
        double t = 0;
        if (eq == std::string_view::npos || text.substr(0, eq) != "Tempo") continue;
        if (TryParseFloat(text.substr(eq + 1), t)) tempo = t;
    }
    return tempo;
}

// Said when there is no file to read: the program was most likely started
// by hand instead of by the editor.
std::string NoFileMessage(const std::string& path) {
    const std::string where = path.empty() ? "読み込むファイルが指定されていません。"
                                           : "\"" + path + "\" が見つかりません。";
    return "データがありません。\n" + where +
           "\nこのプラグインは、エディタで音符を選んでから、エディタのプラグインメニューで起動してください。";
}

}  // namespace

// Where the pass that takes the notes in file order ended: at the note At
// with its Fault, or at a damaged header (NoNotes, said once the lookups
// before it are known to be fine); At stays past every note when it read
// them all.
struct TUtauNotes::TPassEnd {
    std::size_t At = static_cast<std::size_t>(-1);
    std::exception_ptr Fault;
    bool NoNotes = false;
};

// The note sections as the pieces left them, for the pass in file order.
struct TUtauNotes::TSectionsRead {
    TPieces Pieces;
    std::shared_ptr<char[]> Texts;
    std::vector<TPieceOutcome> Outcomes;
    // Set once [#SETTING] is read: the voicebank stays as it is until the
    // sections are all read and looked up.
    std::atomic<bool> VoicebankRead{false};
    // The tempo [#SETTING] gives, and the end of the pass it chains the notes with.
    double Tempo = 0;
    TPassEnd End;
};

void TNotesDeleter::operator()(TUtauNote* Notes) const {
    for (std::size_t i = Made; i-- > 0;) Notes[i].~TUtauNote();
    GiveBigBlock(Notes, Room * sizeof(TUtauNote));
}

TUtauNotes::TNoteStorage TUtauNotes::RoomForNotes(std::size_t Count) {
    if (Count > std::numeric_limits<std::size_t>::max() / sizeof(TUtauNote)) throw std::bad_alloc();
    return TNoteStorage(static_cast<TUtauNote*>(TakeBigBlock(Count * sizeof(TUtauNote))), TNotesDeleter{0, Count});
}

TUtauNotes::TUtauNotes(TUiServices& Ui, const TTextDecoder& Decoder) : Ui_(Ui), Decoder_(Decoder) {
    Voicebank.Clear();
}

// The notes live in Storage_: the list and the links into it go with it.
void TUtauNotes::Clear() {
    NoteList.clear();
    PrevContextNote = FirstNote = LastNote = NextContextNote = nullptr;
    Count = 0;
    Storage_.reset();
    NoteTexts_.reset();
    VoicebankRead_ = false;
    Tempo = OrigTempo = 0;
    VoiceDir.clear();
    Voicebank.Clear();
    HadBom = false;
}

int TUtauNotes::Load() {
    Clear();
    if (!FileExists(FilePath)) {
        Ui_.Warn(NoFileMessage(FilePath));
        return 0;
    }
    return ReadNotes(ReadTextFile(nullptr));
}

int TUtauNotes::Load(const std::string& Bytes) {
    Clear();
    return ReadNotes(ReadTextFile(&Bytes));
}

int TUtauNotes::ReadNotes(TTextFile file) {
    try {
        const int entries = ReadNotesFrom(file);
        LinkNotes(std::move(file));
        return entries;
    } catch (...) {
        // the notes read so far point into the file's text, which goes now
        Clear();
        throw;
    }
}

// Counts the sections from the line at Index (ReadSetting's end), makes the
// notes in place and reads them in pieces, each piece noting where it had to
// stop; touches neither [#SETTING]'s values nor the voicebank.
void TUtauNotes::ReadSections(const TTextFile& file, int index, TSectionsRead& read) {
    if (index <= 0) NoteList.emplace_back();
    const std::size_t linesPerPiece = std::max<std::size_t>(PieceSections, 1) * 8;  // about eight lines a section
    read.Pieces = CountPieces(file, index > 0 ? static_cast<std::size_t>(index) : file.LineCount(), linesPerPiece);
    const TPieces& pieces = read.Pieces;
    const std::size_t sections = pieces.Notes;
    NoteList.reserve(sections + 2);  // every note and the two context entries, without regrowing
    std::shared_ptr<char[]>& texts = read.Texts;
    try {
        // a note finds its texts by 32-bit places in the block
        if (pieces.Bytes > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        const std::size_t bytes = pieces.Bytes + 1;
        texts = std::shared_ptr<char[]>(static_cast<char*>(TakeBigBlock(bytes)),
                                        [bytes](char* block) { GiveBigBlock(block, bytes); });
    } catch (const std::bad_alloc&) {
        ThrowNoMemoryForLine(file, pieces.Largest);
    }
    Storage_ = RoomForNotes(sections);

    // Sections depend on each other only through the tempo a note without
    // one takes from the note before it, and the checks of their order: the
    // pieces read on their own, the pass after them takes the notes in order.
    const std::size_t count = pieces.Counts.size();
    read.Outcomes.resize(count);
    RunTasks(count, [&](std::size_t piece) {
        ReadPiece(file, read, piece);
        // read while this piece was: its lookups are made now, not in a round of their own
        if (read.VoicebankRead.load(std::memory_order_acquire)) LookUpPiece(file, read, piece);
    });
    Storage_.get_deleter().Made = sections;
}

// The sections whose headers lie in the piece, made and read into the
// notes and the room that follow those of the pieces before.
void TUtauNotes::ReadPiece(const TTextFile& file, TSectionsRead& read, std::size_t piece) {
    const TPieces& pieces = read.Pieces;
    TUtauNote* const notes = Storage_.get();
    char* const texts = read.Texts.get();
    const std::size_t from = pieces.NotesBefore[piece];
    const std::size_t to = from + pieces.Counts[piece].Notes;
    for (std::size_t k = from; k < to; ++k) new (notes + k) TUtauNote();
    TTextRoom room{texts + pieces.TextsAt[piece], texts + pieces.TextsEnd[piece]};
    TPieceOutcome& outcome = read.Outcomes[piece];
    int header = static_cast<int>(pieces.Counts[piece].FirstNote);
    for (std::size_t k = from; k < to; ++k) {
        try {
            TSectionTexts found;
            const int next = notes[k].ReadSection(file, header, 0, 0, found);
            KeepNoteTexts(notes[k], found, room, texts);
            if (next == -1) {
                outcome.StopAt = k;
                outcome.StopHeader = header;
                return;
            }
            header = next;
        } catch (...) {
            outcome.StopAt = k;
            outcome.StopHeader = header;
            outcome.Fault = std::current_exception();
            return;
        }
    }
}

// The lookups of the notes the piece read before it stopped; the first that
// fails is kept, to be thrown as a fault of its section would be.
void TUtauNotes::LookUpPiece(const TTextFile& file, TSectionsRead& read, std::size_t piece) {
    TUtauNote* const notes = Storage_.get();
    TPieceOutcome& outcome = read.Outcomes[piece];
    outcome.LookedUp = true;
    const std::size_t from = read.Pieces.NotesBefore[piece];
    const std::size_t to = std::min(from + read.Pieces.Counts[piece].Notes, outcome.StopAt);
    for (std::size_t k = from; k < to; ++k) {
        try {
            notes[k].ApplyVoiceLookup(Voicebank, file);
        } catch (...) {
            outcome.LookupFaultAt = k;
            outcome.LookupFault = std::current_exception();
            return;
        }
    }
}


// The note sections are counted and read (the lookups left aside) while
// this thread reads [#SETTING] and the voicebank its VoiceDir line names:
// the sections depend on neither. What either finds wrong is said in the
// order of the file: the voicebank's and [#SETTING]'s faults and warnings
// first, then those of the sections.
int TUtauNotes::ReadNotesFrom(const TTextFile& file) {
    HadBom = file.HadBom;

    const int settingAt = file.Empty() ? -1 : SkipVersionSection(file);
    const int index = file.Empty() ? -1 : SettingEnd(file, settingAt);
    TSectionsRead read;
    TTaskRound sections(1, [&](std::size_t) {
        ReadSections(file, index, read);
        read.Tempo = SettingTempo(file, settingAt);
        read.End = TakeNotesInOrder(file, read);
    });
    if (settingAt >= 0) ReadSetting(file, settingAt);
    read.VoicebankRead.store(true, std::memory_order_release);
    sections.Finish();

    // The lookups the pieces read before the voicebank could not make; the
    // pass needs none of their values, its end is acted on once they are made.
    std::vector<std::size_t> left;
    for (std::size_t piece = 0; piece < read.Outcomes.size(); ++piece) {
        if (!read.Outcomes[piece].LookedUp) left.push_back(piece);
    }
    RunTasks(left.size(), [&](std::size_t i) { LookUpPiece(file, read, left[i]); });
    const TPassEnd& end = read.End;
    // a lookup is made as its section is read: its fault comes before any the pass finds at or after its note
    for (const TPieceOutcome& outcome : read.Outcomes) {
        if (outcome.LookupFault && outcome.LookupFaultAt <= end.At) {
            try {
                std::rethrow_exception(outcome.LookupFault);
            } catch (const ReadError& e) {
                ThrowNamingTheNote(e, file, Storage_.get()[outcome.LookupFaultAt].HeaderLine - 1);
            }
        }
    }
    if (end.Fault) std::rethrow_exception(end.Fault);
    if (end.NoNotes) Ui_.Warn("音符が見つかりません。");
    return Finish(std::move(read.Texts));
}

// The notes into the list in file order, their start times and tempos
// chained; stops at the first fault or damaged header, and says where.
TUtauNotes::TPassEnd TUtauNotes::TakeNotesInOrder(const TTextFile& file, const TSectionsRead& read) {
    const TPieces& pieces = read.Pieces;
    const std::vector<TPieceOutcome>& outcomes = read.Outcomes;
    const std::size_t count = pieces.Counts.size();
    TUtauNote* const notes = Storage_.get();
    double tempo = read.Tempo;
    std::size_t k = 0;
    try {
        for (std::size_t piece = 0; piece < count; ++piece) {
            const TPieceOutcome& outcome = outcomes[piece];
            const std::size_t to = pieces.NotesBefore[piece] + pieces.Counts[piece].Notes;
            for (k = pieces.NotesBefore[piece]; k < to; ++k) {
                TUtauNote* const note = notes + k;
                const bool stop = outcome.StopAt == k;
                const int header = stop ? outcome.StopHeader : note->HeaderLine - 1;
                try {
                    if (stop && outcome.Fault) std::rethrow_exception(outcome.Fault);
                    if (!stop) {
                        if (note->Tempo == 0) note->Tempo = tempo;
                        if (!(note->Tempo > 0)) {
                            throw ReadError(FilePath, note->HeaderLine, "Tempo", FormatGeneral(note->Tempo),
                                            "\"" + FilePath + "\" の [" + std::string(note->SectionName()) +
                                                "] にテンポがありません (Tempo が 0 以下です)。");
                        }
                        RefuseMisplacedContext(*note);
                    }
                } catch (const ReadError& e) {
                    ThrowNamingTheNote(e, file, header);
                }
                if (stop) {
                    if (RefuseDamagedHeaders) RefuseDamagedHeader(file.Line(static_cast<std::size_t>(header)));
                    TPassEnd end;
                    end.At = k;
                    end.NoNotes = true;
                    return end;
                }
                tempo = note->Tempo;
                if (NoteList.empty() && note->SectionName() != "#PREV") NoteList.emplace_back();
                Chain(*note);
                NoteList.push_back(note);
                if (note->SectionName() == "#PREV") {
                    PrevContextNote = note;
                } else if (note->SectionName() == "#NEXT") {
                    NextContextNote = note;
                    LastNote = NoteList[NoteList.size() - 2];
                } else {
                    ++Count;
                    if (FirstNote == nullptr) FirstNote = note;
                    LastNote = note;
                }
            }
        }
    } catch (...) {
        TPassEnd end;
        end.At = k;
        end.Fault = std::current_exception();
        return end;
    }
    return TPassEnd();
}

// The list closed with its empty entries, the texts kept.
int TUtauNotes::Finish(std::shared_ptr<char[]> Texts) {
    if (NoteList.empty()) NoteList.emplace_back();  // index 0 stays reserved for #PREV
    if (NextContextNote == nullptr) NoteList.emplace_back();
    NoteTexts_ = std::move(Texts);
    return static_cast<int>(NoteList.size());
}

// The lines are views into the file's bytes, mapped where the file is large,
// or into the caller's, which outlive the load: none is copied.
TTextFile TUtauNotes::ReadTextFile(const std::string* Bytes) const {
    try {
        TFileView bytes = Bytes ? TFileView{nullptr, *Bytes} : ReadFileView(FilePath);
        const bool utf8 = VersionSectionSaysUtf8(bytes.Bytes);
        return DecodeTextFile(FilePath, std::move(bytes), Decoder_, utf8);
    } catch (const std::bad_alloc&) {
        throw ReadError(FilePath, 0, std::string(), std::string(), "\"" + FilePath + "\" を読むためのメモリが足りません。");
    }
}

// The context notes frame the selection: [#PREV] comes before every other
// note, [#NEXT] after all of them. In any other place they would fall among
// the selected notes, be tuned and written back as if they were selected.
void TUtauNotes::RefuseMisplacedContext(const TUtauNote& Note) const {
    auto refuse = [&](const std::string& what) {
        throw ReadError(FilePath, Note.HeaderLine, "[" + std::string(Note.SectionName()) + "]", std::string(),
                        "\"" + FilePath + "\" の " + std::to_string(Note.HeaderLine) + " 行目: " + what);
    };
    if (NextContextNote != nullptr) refuse("[#NEXT] の後にも音符があります。");
    if (Note.SectionName() == "#PREV" && !NoteList.empty()) refuse("[#PREV] が最初の音符の前にありません。");
}

void TUtauNotes::RefuseDamagedHeader(const TTextLine& Header) const {
    const std::string text(Header.Text);
    throw ReadError(FilePath, Header.Number, text, std::string(),
                    "\"" + FilePath + "\" の " + std::to_string(Header.Number) + " 行目: 見出し \"" + text +
                        "\" が \"]\" で閉じていません。");
}

void TUtauNotes::ReadSetting(const TTextFile& File, int Index) {
    const int end = SettingEnd(File, Index);
    if (end == -1) return;
    const std::size_t lines = end == -2 ? File.LineCount() : static_cast<std::size_t>(end);
    for (std::size_t i = static_cast<std::size_t>(Index) + 1; i < lines; ++i) {
        const std::string_view text = File.Text(i);
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = text.substr(0, eq);
        const std::string value(text.substr(eq + 1));
        if (name == "Tempo") {
            double t = 0;
            if (!TryParseFloat(value, t)) {
                const int number = static_cast<int>(i) + 1;
                throw ReadError(FilePath, number, std::string(name), value,
                                "\"" + FilePath + "\" の " + std::to_string(number) + " 行目: Tempo の値 \"" +
                                    value + "\" は数値として読めません。");
            }
            // A tempo no host writes would make every note's times meaningless,
            // and it is this line that is wrong, not the first note.
            if (!(t >= kLowestTempo && t <= kHighestTempo)) {
                const int number = static_cast<int>(i) + 1;
                throw ReadError(FilePath, number, std::string(name), value,
                                "\"" + FilePath + "\" の " + std::to_string(number) + " 行目: Tempo の値 \"" +
                                    value + "\" は範囲外です (" + FormatGeneral(kLowestTempo) + " から " +
                                    FormatGeneral(kHighestTempo) + " まで)。");
            }
            Tempo = t;
            OrigTempo = t;
        } else if (name == "VoiceDir") {
            VoiceDir = value;
            LoadVoicebank();
        }
    }
}

// The note joins the list after the entry at its end: its start follows
// from the note before, which has its tempo by now.
void TUtauNotes::Chain(TUtauNote& Note) {
    TUtauNote* const prev = NoteList.empty() ? nullptr : NoteList.back();
    Note.PrevNote = prev;
    if (prev != nullptr) prev->NextNote = &Note;
    Note.UpdateStart();
}

// The notes are chained as they join the list. The rest is one round in
// pieces on the task threads, each note writing only its own fields: its
// fit (which depends on the note before, not changed here), its originals,
// its curve (read from the bytes the document keeps) and its envelope
// times, which need the next note's fit as well. The last note of a piece
// has its neighbour in the next piece: those few are timed once the round
// is done. The voicebank and the file's text, neither needed any more, are
// let go by the round's first two tasks, so the curves take memory while
// those give theirs back, as before they took it after.
void TUtauNotes::LinkNotes(TTextFile File) {
    const std::size_t notes = NoteList.size();
    const std::size_t per = std::max<std::size_t>(PieceSections, 1);
    const std::size_t pieces = (notes + per - 1) / per;
    constexpr std::size_t kReleases = 2;
    RunTasks(kReleases + pieces, [&](std::size_t task) {
        if (task == 0) {
            ReleaseVoicebank();
            return;
        }
        if (task == 1) {
            const TTextFile released = std::move(File);
            return;
        }
        const std::size_t from = (task - kReleases) * per;
        const std::size_t to = std::min(notes, from + per);
        for (std::size_t i = from; i < to; ++i) {
            if (TUtauNote* n = NoteList[i]) {
                n->CalcEffective();
                n->StoreOrig();
                n->ReadPendingCurve();
            }
        }
        for (std::size_t i = from; i + 1 < to; ++i) {
            if (TUtauNote* n = NoteList[i]) n->CalcEnvTimes();
        }
    });
    for (std::size_t piece = 1; piece <= pieces; ++piece) {
        if (TUtauNote* n = NoteList[std::min(notes, piece * per) - 1]) n->CalcEnvTimes();
    }
}

// Only reading the notes looks into the voicebank: its tables go before the
// passes and the save, which need the memory more. Whether it gave entries is
// kept, for the summary and the preview.
void TUtauNotes::ReleaseVoicebank() {
    VoicebankRead_ = Voicebank.GenonCount() != 0;
    const TVoicebank::TScanLimits limits = Voicebank.ScanLimits;
    Voicebank = TVoicebank();
    Voicebank.ScanLimits = limits;
}

// VoiceDir stays as the host wrote it; only the scan needs the form this
// process opens.
void TUtauNotes::LoadVoicebank() { Voicebank.Load(ResolveHostPath(VoiceDir), Decoder_, Ui_); }

bool TUtauNotes::VoicebankRead() const { return VoicebankRead_; }

void TUtauNotes::ThrowIndexOutOfRange(int Index) {
    throw std::out_of_range("note index " + std::to_string(Index) + " outside the list");
}

double TUtauNotes::GetPitchAt(double TimeMs) const {
    TUtauNote* note = nullptr;
    for (auto it = NoteList.rbegin(); it != NoteList.rend(); ++it) {
        TUtauNote* n = *it;
        if (n != nullptr && n->StartMs - n->GetPreUtterance() <= TimeMs) {
            note = n;
            break;
        }
    }
    return note == nullptr ? kNoPitch : note->PitchAt(TimeMs);
}

namespace {

// A piece of the written file is formatted on a task thread of its own.
// It holds this many notes (some tens of KB, which the threads' own heaps
// keep and hand out again), or a 512th of the song where that is more, so
// that a huge song's pieces still go to the system in one call.
constexpr int kNotesPerPiece = 128;
constexpr int kMostPieces = 512;

int NotesPerPiece(int Count) { return std::max(kNotesPerPiece, Count / kMostPieces + 1); }

std::string SaveMemoryMessage(const std::string& FilePath) {
    return "\"" + FilePath + "\" に書く内容のためのメモリが足りません。ファイルはそのままです。";
}

// The file's opening: the byte-order mark it had and a changed tempo.
std::string WrittenHead(const TUtauNotes& Notes) {
    std::string head;
    if (Notes.HadBom) head += "\xEF\xBB\xBF";
    if (Notes.Tempo != Notes.OrigTempo) head += "[#SETTING]\r\nTempo=" + FormatGeneral(Notes.Tempo) + "\r\n";
    return head;
}

}  // namespace

// The head, then the notes' sections in pieces formatted on the task
// threads. A value no host reads refuses the save with the first such note
// in the file's order (a piece's fault of the lowest index is the one
// thrown), and before a lack of memory, which a piece only notes.
std::vector<std::string> TUtauNotes::SavedPieces() const {
    const std::string outOfMemory = SaveMemoryMessage(FilePath);
    try {
        const int perPiece = NotesPerPiece(Count);
        std::vector<std::string> pieces(1 + static_cast<std::size_t>((Count + perPiece - 1) / perPiece));
        pieces[0] = WrittenHead(*this);
        std::atomic<bool> memoryShort{false};
        RunTasks(pieces.size() - 1, [&](std::size_t Index) {
            const int first = 1 + static_cast<int>(Index) * perPiece;
            const int last = std::min(Count + 1, first + perPiece);
            for (int i = first; i < last; ++i) RefuseUnwritableValues(*GetNote(i), FilePath);
            try {
                std::size_t estimate = 0;
                for (int i = first; i < last; ++i) estimate += WrittenSizeEstimate(*GetNote(i));
                TOutputBuffer bytes(estimate);
                for (int i = first; i < last; ++i) WriteNote(*GetNote(i), bytes);
                pieces[Index + 1] = bytes.Take();
            } catch (const std::bad_alloc&) {
                memoryShort = true;
            }
        });
        if (memoryShort) throw WriteError(outOfMemory);
        return pieces;
    } catch (const std::bad_alloc&) {
        throw WriteError(outOfMemory);
    }
}

void TUtauNotes::Save() {
    const std::vector<std::string> pieces = SavedPieces();
    ReplaceFileAtomically(FilePath, std::vector<std::string_view>(pieces.begin(), pieces.end()));
}

std::string TUtauNotes::SaveToBytes() {
    std::vector<std::string> pieces = SavedPieces();
    std::size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::string text;
    try {
        text.reserve(size);
    } catch (const std::bad_alloc&) {
        throw WriteError(SaveMemoryMessage(FilePath));
    }
    for (std::string& piece : pieces) {
        text += piece;
        std::string().swap(piece);
    }
    return text;
}

}  // namespace sorvane
