#include "document/notes.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "document/file_io.h"
#include "document/host_path.h"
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

// The number of sections, and room enough for the texts their notes keep
// (KeepNoteTexts): every header as text and as bytes, every pitch-bend line,
// every lyric.
// Largest is the line of the largest of them.
struct TTextsNeeded {
    std::size_t Sections = 0;
    std::size_t Bytes = 0;
    std::size_t Largest = 0;
};

TTextsNeeded CountTexts(const TTextFile& file) {
    TTextsNeeded needed;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < file.LineCount(); ++i) {
        const std::string_view text = file.Text(i);
        std::size_t size = 0;
        if (IsSectionHeader(text)) {
            ++needed.Sections;
            size = text.size() + file.Line(i).Raw.size();
        } else if (IsCurveLine(text)) {
            size = file.Line(i).Raw.size();
        } else if (text.rfind("Lyric=", 0) == 0) {
            size = text.size();
        } else {
            continue;
        }
        needed.Bytes += size;
        if (size > largest) {
            largest = size;
            needed.Largest = i;
        }
    }
    return needed;
}

// The notes' texts, one after the other in room reserved once: the block
// never moves, so views into it stay valid. Pages of the room left unused
// are never touched and cost no memory.
struct TTextBlock {
    std::shared_ptr<char[]> Data;
    std::size_t Used = 0;
    std::size_t Room = 0;

    void Keep(std::string_view& text) {
        if (text.size() > Room - Used) throw std::logic_error("note texts beyond their reservation");
        char* const at = Data.get() + Used;
        text.copy(at, text.size());
        Used += text.size();
        text = std::string_view(at, text.size());
    }
};

// A note's texts are views into the file's text as ReadSection leaves them;
// they move into the document's block, so the file's text (many times
// larger) can go when the load ends.
void KeepNoteTexts(TUtauNote& note, TSectionTexts texts, TTextBlock& block) {
    const std::string_view header = texts.HeaderRaw;
    const bool nameInHeader = header.size() >= 2 && header.substr(1, header.size() - 2) == texts.Name;
    block.Keep(texts.HeaderRaw);
    if (nameInHeader) {
        texts.Name = texts.HeaderRaw.substr(1, header.size() - 2);
    } else {
        block.Keep(texts.Name);
    }
    for (std::string_view* raw : {&texts.PBW, &texts.PBY, &texts.PBS, &texts.PBM, &texts.Lyric}) block.Keep(*raw);
    note.UseTexts(block.Data.get(), texts);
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
    const int entries = ReadNotes(ReadTextFile(nullptr));
    ReadPendingCurves();
    return entries;
}

int TUtauNotes::Load(const std::string& Bytes) {
    Clear();
    const int entries = ReadNotes(ReadTextFile(&Bytes));
    ReadPendingCurves();
    return entries;
}

// Run when the file's text is gone: on a long song the curves would
// otherwise add to the load's peak, beside the text and its line table.
void TUtauNotes::ReadPendingCurves() {
    try {
        for (TUtauNote* note : NoteList) {
            if (note) note->ReadPendingCurve();
        }
    } catch (...) {
        Clear();
        throw;
    }
}

int TUtauNotes::ReadNotes(const TTextFile& file) {
    try {
        return ReadNotesFrom(file);
    } catch (...) {
        // the notes read so far point into the file's text, which goes now
        Clear();
        throw;
    }
}

int TUtauNotes::ReadNotesFrom(const TTextFile& file) {
    HadBom = file.HadBom;

    int index = file.Empty() ? -1 : ReadSetting(file, SkipVersionSection(file));
    if (index <= 0) NoteList.emplace_back();
    const TTextsNeeded needed = CountTexts(file);
    Storage_ = std::make_unique<TUtauNote[]>(needed.Sections);
    NoteList.reserve(needed.Sections + 2);  // every note and the two context entries, without regrowing
    TTextBlock texts;
    try {
        // a note finds its texts by 32-bit places in the block
        if (needed.Bytes > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        texts.Data.reset(new char[needed.Bytes + 1]);
        texts.Room = needed.Bytes;
    } catch (const std::bad_alloc&) {
        ThrowNoMemoryForLine(file, needed.Largest);
    }
    std::size_t used = 0;
    double tempo = Tempo;
    double startTick = 0;
    while (index > 0) {
        TUtauNote* note = &Storage_[used];
        int next = -1;
        try {
            TSectionTexts found;
            next = note->ReadSection(file, index, startTick, tempo, Voicebank, found);
            KeepNoteTexts(*note, found, texts);
            if (next != -1 && !(note->Tempo > 0)) {
                throw ReadError(FilePath, note->HeaderLine, "Tempo", FormatGeneral(note->Tempo),
                                "\"" + FilePath + "\" の [" + std::string(note->SectionName()) +
                                    "] にテンポがありません (Tempo が 0 以下です)。");
            }
            if (next != -1) RefuseMisplacedContext(*note);
        } catch (const ReadError& e) {
            ThrowNamingTheNote(e, file, index);
        }
        if (next == -1) {
            if (RefuseDamagedHeaders) RefuseDamagedHeader(file.Line(static_cast<std::size_t>(index)));
            Ui_.Warn("音符が見つかりません。");
            break;
        }
        ++used;
        tempo = note->Tempo;
        if (NoteList.empty() && note->SectionName() != "#PREV") NoteList.emplace_back();
        startTick += note->Length;
        TUtauNote* added = note;
        NoteList.push_back(note);
        if (added->SectionName() == "#PREV") {
            PrevContextNote = added;
        } else if (added->SectionName() == "#NEXT") {
            NextContextNote = added;
            LastNote = NoteList[NoteList.size() - 2];
        } else {
            ++Count;
            if (FirstNote == nullptr) {
                FirstNote = added;
                startTick = added->Length;
            }
            LastNote = added;
        }
        index = next;
    }
    if (NoteList.empty()) NoteList.emplace_back();  // index 0 stays reserved for #PREV
    if (NextContextNote == nullptr) NoteList.emplace_back();
    NoteTexts_ = std::move(texts.Data);
    ReleaseVoicebank();
    LinkNotes();
    return static_cast<int>(NoteList.size());
}

// The file's bytes are let go as soon as they are decoded: on a long song
// they would otherwise be held through the whole load beside their text.
TTextFile TUtauNotes::ReadTextFile(const std::string* Bytes) const {
    try {
        std::string bytes = Bytes ? *Bytes : ReadFileBytes(FilePath);
        const bool utf8 = VersionSectionSaysUtf8(bytes);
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

int TUtauNotes::ReadSetting(const TTextFile& File, int Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= File.LineCount() || File.Text(Index) != "[#SETTING]") {
        return -1;
    }
    for (std::size_t i = static_cast<std::size_t>(Index) + 1; i < File.LineCount(); ++i) {
        const std::string_view text = File.Text(i);
        if (IsSectionHeader(text)) return static_cast<int>(i);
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
    return -2;
}

void TUtauNotes::LinkNotes() {
    const int last = static_cast<int>(NoteList.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        TUtauNote* n = NoteList[static_cast<std::size_t>(i)];
        if (n == nullptr) continue;
        n->PrevNote = i > 0 ? NoteList[static_cast<std::size_t>(i - 1)] : nullptr;
        n->NextNote = i < last ? NoteList[static_cast<std::size_t>(i + 1)] : nullptr;
    }
    for (TUtauNote* n : NoteList) {
        if (n) n->UpdatePosition();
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

void TUtauNotes::Save() { ReplaceFileAtomically(FilePath, SaveToBytes()); }

std::string TUtauNotes::SaveToBytes() {
    for (int i = 1; i <= Count; ++i) RefuseUnwritableValues(*GetNote(i), FilePath);
    std::string text;
    try {
        std::size_t size = 64;
        for (int i = 1; i <= Count; ++i) size += WrittenSizeEstimate(*GetNote(i));
        TOutputBuffer bytes(size);
        if (HadBom) bytes.Append("\xEF\xBB\xBF");
        if (Tempo != OrigTempo) {
            bytes.Append("[#SETTING]\r\nTempo=");
            bytes.Append(FormatGeneral(Tempo));
            bytes.Append("\r\n");
        }
        for (int i = 1; i <= Count; ++i) WriteNote(*GetNote(i), bytes);
        text = bytes.Take();
    } catch (const std::bad_alloc&) {
        throw WriteError("\"" + FilePath + "\" に書く内容のためのメモリが足りません。ファイルはそのままです。");
    }
    return text;
}

}  // namespace sorvane
