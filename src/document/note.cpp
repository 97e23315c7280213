#include "document/note.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "document/plain_number.h"
#include "document/read_error.h"
#include "document/stringtools.h"
#include "document/value_limits.h"
#include "document/voicebank.h"

namespace sorvane {

namespace {

constexpr double kTicksToMsAtTempo = 125.0;  // 60000 ms / 480 ticks per quarter note

// The place of the first C in Text, or its size. The texts searched (a
// key's name, a number) are a few bytes long: a loop beats a library call.
std::size_t FirstOf(std::string_view Text, char C) {
    std::size_t i = 0;
    while (i < Text.size() && Text[i] != C) ++i;
    return i;
}

// Number values may carry thousands separators ("1,920"); the value without
// them, in Scratch when there were any.
std::string_view WithoutCommas(std::string_view value, std::string& scratch) {
    if (FirstOf(value, ',') == value.size()) return value;
    scratch.clear();
    for (char c : value) {
        if (c != ',') scratch += c;
    }
    return scratch;
}

// Where a value of a note section stands, for the messages of conversion errors.
struct TKeyPlace {
    const std::string& Path;
    int Line;
    std::string_view Key;
};

[[noreturn]] void ThrowConversion(const TKeyPlace& at, std::string_view value) {
    const std::string key(at.Key);
    const std::string text(value);
    throw ReadError(at.Path, at.Line, key, text,
                    "\"" + at.Path + "\" の " + std::to_string(at.Line) + " 行目: " + key + " の値 \"" + text +
                        "\" は数値として読めません。");
}

double ToFloat(const TKeyPlace& at, std::string_view value) {
    double v = 0;
    if (!TryParseFloat(value, v)) ThrowConversion(at, value);
    return v;
}

int ToInt(const TKeyPlace& at, std::string_view value) {
    int v = 0;
    if (!TryParseInt(value, v)) ThrowConversion(at, value);
    return v;
}

// Values beyond what hosts write are refused at their line (value_limits.h).
[[noreturn]] void ThrowOutOfRange(const TKeyPlace& at, std::string_view value, double lowest, double highest) {
    const std::string key(at.Key);
    const std::string text(value);
    throw ReadError(at.Path, at.Line, key, text,
                    "\"" + at.Path + "\" の " + std::to_string(at.Line) + " 行目: " + key + " の値 \"" + text +
                        "\" は範囲外です (" + FormatGeneral(lowest) + " から " + FormatGeneral(highest) + " まで)。");
}

double ToLimited(const TKeyPlace& at, std::string_view value, double lowest, double highest) {
    const double v = ToFloat(at, value);
    if (v < lowest || v > highest) ThrowOutOfRange(at, value, lowest, highest);
    return v;
}

double ToTime(const TKeyPlace& at, std::string_view value) { return ToLimited(at, value, -kLongestTime, kLongestTime); }

// A note's numbers are nearly always plain whole numbers (plain_number.h);
// every other form (blanks, full-width digits, decimals, exponents, values
// out of range) goes through the full parser, and so does the message for a
// bad one.
double TimeField(const TKeyPlace& at, std::string_view f) {
    bool negative = false;
    int magnitude = 0;
    if (PlainWholeNumber(f, negative, magnitude)) {
        const double v = magnitude;
        return negative ? -v : v;
    }
    return ToTime(at, f);
}

int IntField(const TKeyPlace& at, std::string_view f) {
    bool negative = false;
    int magnitude = 0;
    if (PlainWholeNumber(f, negative, magnitude)) return negative ? -magnitude : magnitude;
    return ToInt(at, f);
}

std::uint16_t ToVolume(int v) {
    if (v < 0) return 0;
    if (v > 65535) return 65535;
    return static_cast<std::uint16_t>(v);
}

// Nearly every line's bytes are its text, the very same view.
bool SameBytes(std::string_view Text, std::string_view Raw) {
    return Text.data() == Raw.data() ? Text.size() == Raw.size() : Text == Raw;
}

// The keys of a note section that a note reads.
enum class TSectionKey {
    Other, Length, NoteNum, Lyric, PreUtterance, VoiceOverlap, Velocity, Intensity, Moduration, StartPoint,
    Tempo, Envelope, PBS, PBW, PBY, PBM
};

// The name's size and a byte leave one key it can be; only that one is compared.
TSectionKey KeyOf(std::string_view Name) {
    using K = TSectionKey;
    const auto is = [Name](std::string_view key, K k) { return Name == key ? k : K::Other; };
    switch (Name.size()) {
        case 3:
            if (Name[0] != 'P' || Name[1] != 'B') return K::Other;
            switch (Name[2]) {
                case 'S': return K::PBS;
                case 'W': return K::PBW;
                case 'Y': return K::PBY;
                case 'M': return K::PBM;
                default: return K::Other;
            }
        case 5: return Name[0] == 'L' ? is("Lyric", K::Lyric) : is("Tempo", K::Tempo);
        case 6: return is("Length", K::Length);
        case 7: return is("NoteNum", K::NoteNum);
        case 8: return Name[0] == 'V' ? is("Velocity", K::Velocity) : is("Envelope", K::Envelope);
        case 9: return is("Intensity", K::Intensity);
        case 10: return Name[0] == 'M' ? is("Moduration", K::Moduration) : is("StartPoint", K::StartPoint);
        case 12: return Name[0] == 'P' ? is("PreUtterance", K::PreUtterance) : is("VoiceOverlap", K::VoiceOverlap);
        default: return K::Other;
    }
}

// A Lyric line looks the lyric up in the voicebank, a NoteNum line the
// lyric for its note (prefix.map first); either sets the pre-utterance and
// the overlap, and a later PreUtterance or VoiceOverlap line sets its own.
// So only the last lookup counts, and only for a value no line set after it:
// it is made once, when the section has been read and the voicebank too.
// The note keeps it in one byte.
enum class TLookup : std::uint8_t { None, ByLyric, ForNote };

struct TVoiceLookup {
    static constexpr std::uint8_t kKind = 3, kPreUtteranceSet = 4, kVoiceOverlapSet = 8;
    std::uint8_t Bits = 0;

    TLookup Kind() const { return static_cast<TLookup>(Bits & kKind); }
    void Ask(TLookup kind) { Bits = static_cast<std::uint8_t>(kind); }
    void Set(std::uint8_t value) { Bits |= value; }
    bool Has(std::uint8_t value) const { return (Bits & value) != 0; }
};

// The line of the section's last lookup, found again for the message when
// the memory runs short: the last Lyric line with a lyric, or NoteNum line.
std::size_t LookupLine(const TTextFile& File, std::size_t Header) {
    std::size_t line = Header;
    for (std::size_t i = Header + 1; i < File.LineCount(); ++i) {
        const std::string_view text = File.Text(i);
        if (IsSectionHeader(text)) break;
        const std::size_t eq = FirstOf(text, '=');
        if (eq == text.size()) continue;
        const TSectionKey key = KeyOf(text.substr(0, eq));
        if ((key == TSectionKey::Lyric && eq + 1 < text.size()) || key == TSectionKey::NoteNum) line = i;
    }
    return line;
}

// The last line of each pitch-bend key counts: its text, and its bytes for the note to keep.
void KeepCurveLine(std::size_t Which, std::string_view Text, std::string_view Raw, std::string_view (&Lines)[4],
                   std::string_view& Kept) {
    Lines[Which] = Text;
    Kept = Raw;
}

}  // namespace

// Asked on every envelope move; a plain byte test keeps it cheap.
bool IsRestLyric(std::string_view Lyric) { return Lyric.size() == 1 && (Lyric[0] == 'R' || Lyric[0] == 'r'); }

TUtauNote::TUtauNote() {
    Envelope[1] = TEnvPoint{0, 0, true, 0};
    Envelope[2] = TEnvPoint{5, 100, true, 0};
    Envelope[3] = TEnvPoint{35, 100, true, 0};
    Envelope[4] = TEnvPoint{0, 0, true, 0};
    Envelope[5] = TEnvPoint{0, 0, false, 0};
    StoreOrig();
}

void TUtauNote::UseTexts(const char* Base, const TSectionTexts& Texts) {
    Texts_ = Base;
    const auto at = [Base](std::string_view Text) {
        if (Text.empty()) return TNoteText{};
        return TNoteText{static_cast<std::uint32_t>(Text.data() - Base), static_cast<std::uint32_t>(Text.size())};
    };
    Name_ = at(Texts.Name);
    Lyric = Texts.Lyric;
    HeaderRaw_ = at(Texts.HeaderRaw);
    PBW_ = at(Texts.PBW);
    PBY_ = at(Texts.PBY);
    PBS_ = at(Texts.PBS);
    PBM_ = at(Texts.PBM);
}

int TUtauNote::ReadSection(const TTextFile& File, int Index, double StartTickArg, double TempoArg,
                           TSectionTexts& Texts) {
    Texts = TSectionTexts{};
    VoiceLookup = 0;
    const std::size_t first = static_cast<std::size_t>(Index);
    const std::string_view header = File.Text(first);
    if (!IsSectionHeader(header) || header.back() != ']') return -1;
    Texts.Name = header.substr(1, header.size() - 2);
    Texts.HeaderRaw = File.Line(first).Raw;
    HeaderLine = Index + 1;
    StartTick = StartTickArg;

    // the last PBS, PBW, PBY and PBM line each, as text
    std::string_view curveLines[4];
    TVoiceLookup lookup;
    std::string scratch;
    int result = -2;
    const std::size_t count = File.LineCount();
    std::size_t i = first + 1;
    try {
        for (; i < count; ++i) {
            const std::string_view text = File.Text(i);
            if (IsSectionHeader(text)) {
                result = static_cast<int>(i);
                break;
            }
            const std::size_t eq = FirstOf(text, '=');
            if (eq == text.size()) continue;
            const std::string_view name = text.substr(0, eq);
            const TSectionKey key = KeyOf(name);
            if (key == TSectionKey::Other) continue;
            const std::string_view value = text.substr(eq + 1);
            const TKeyPlace at{File.Path, static_cast<int>(i) + 1, name};
            switch (key) {
                case TSectionKey::Lyric:
                    if (!value.empty()) {
                        Lyric = value;
                        Texts.Lyric = value;
                        lookup.Ask(TLookup::ByLyric);
                    }
                    continue;
                // curve and envelope lines are read from the line itself
                case TSectionKey::Envelope: ReadEnvelope(text, at.Line, File.Path); continue;
                case TSectionKey::PBS: KeepCurveLine(0, text, File.Line(i).Raw, curveLines, Texts.PBS); continue;
                case TSectionKey::PBW: KeepCurveLine(1, text, File.Line(i).Raw, curveLines, Texts.PBW); continue;
                case TSectionKey::PBY: KeepCurveLine(2, text, File.Line(i).Raw, curveLines, Texts.PBY); continue;
                case TSectionKey::PBM: KeepCurveLine(3, text, File.Line(i).Raw, curveLines, Texts.PBM); continue;
                default: break;
            }
            const std::string_view number = WithoutCommas(value, scratch);
            switch (key) {
                case TSectionKey::Length:
                    if (!number.empty()) Length = TimeField(at, number);
                    break;
                case TSectionKey::NoteNum: {
                    if (!number.empty()) NoteNum = IntField(at, number);
                    if (NoteNum < kLowestNoteNum || NoteNum > kHighestNoteNum)
                        ThrowOutOfRange(at, number, kLowestNoteNum, kHighestNoteNum);
                    lookup.Ask(TLookup::ForNote);
                    break;
                }
                case TSectionKey::PreUtterance:
                    if (!number.empty()) {
                        PreUtterance = TimeField(at, number);
                        lookup.Set(TVoiceLookup::kPreUtteranceSet);
                    }
                    break;
                case TSectionKey::VoiceOverlap:
                    if (!number.empty()) {
                        VoiceOverlap = TimeField(at, number);
                        lookup.Set(TVoiceLookup::kVoiceOverlapSet);
                    }
                    break;
                case TSectionKey::Velocity:
                    if (!number.empty()) SetVelocity(ToLimited(at, number, -kVelocityLimit, kVelocityLimit));
                    break;
                case TSectionKey::Intensity:
                    if (!number.empty()) Intensity = IntField(at, number);
                    break;
                case TSectionKey::Moduration:
                    if (!number.empty()) Moduration = IntField(at, number);
                    break;
                case TSectionKey::StartPoint:
                    if (!number.empty()) StartPoint = TimeField(at, number);
                    break;
                case TSectionKey::Tempo:
                    // 0 leaves the note the tempo of the one before it
                    if (!number.empty()) Tempo = ToFloat(at, number);
                    if (Tempo != 0 && !(Tempo >= kLowestTempo && Tempo <= kHighestTempo))
                        ThrowOutOfRange(at, number, kLowestTempo, kHighestTempo);
                    break;
                default: break;
            }
        }
    } catch (const std::bad_alloc&) {
        ThrowNoMemoryForLine(File, i);
    }
    VoiceLookup = lookup.Bits;
    if (Tempo == 0) Tempo = TempoArg;
    // Lines that are their own bytes (all a host writes: ASCII) are read
    // again from the bytes the document keeps, once the file's text is gone;
    // a song's curves then never share the memory with it.
    const bool curve = !curveLines[0].empty() && !curveLines[1].empty();  // PBS and PBW make a curve
    const bool asBytes = SameBytes(curveLines[0], Texts.PBS) && SameBytes(curveLines[1], Texts.PBW) &&
                         SameBytes(curveLines[2], Texts.PBY) && SameBytes(curveLines[3], Texts.PBM);
    CurvePending = curve && asBytes;
    if (curve && !asBytes) ReadCurve(curveLines[0], curveLines[1], curveLines[2], curveLines[3]);
    return result;
}

void TUtauNote::ApplyVoiceLookup(const TVoicebank& Voicebank, const TTextFile& File) {
    const TVoiceLookup lookup{VoiceLookup};
    const bool preUtterance = !lookup.Has(TVoiceLookup::kPreUtteranceSet);
    const bool voiceOverlap = !lookup.Has(TVoiceLookup::kVoiceOverlapSet);
    if (lookup.Kind() == TLookup::None || !(preUtterance || voiceOverlap)) return;
    try {
        const TVoiceValues v =
            lookup.Kind() == TLookup::ForNote ? Voicebank.ValuesForNote(Lyric, NoteNum) : Voicebank.Values(Lyric);
        if (preUtterance) PreUtterance = v.PreUtterance;
        if (voiceOverlap) VoiceOverlap = v.VoiceOverlap;
    } catch (const std::bad_alloc&) {
        ThrowNoMemoryForLine(File, LookupLine(File, static_cast<std::size_t>(HeaderLine - 1)));
    }
}

void TUtauNote::ReadPendingCurve() {
    if (!CurvePending) return;
    ReadCurve(RawPBS(), RawPBW(), RawPBY(), RawPBM());
    CurvePending = false;
}

void TUtauNote::ReadCurve(std::string_view PBS, std::string_view PBW, std::string_view PBY, std::string_view PBM) {
    Portamento.ReadLines(PBS, PBW, PBY, PBM);
}

void TUtauNote::ReadEnvelope(std::string_view Line, int LineNumber, const std::string& FilePath) {
    const std::size_t eq = FirstOf(Line, '=');
    const char* p = Line.data() + (eq == Line.size() ? eq : eq + 1);
    const char* const end = Line.data() + Line.size();
    const TKeyPlace at{FilePath, LineNumber, "Envelope"};
    // the fields one after the other, cut at every ","
    for (std::size_t i = 0; i < 11 && p != end; ++i) {
        const char* const start = p;
        while (p != end && *p != ',') ++p;
        const std::string_view f(start, static_cast<std::size_t>(p - start));
        if (p != end) ++p;
        if (f.empty()) continue;
        switch (i + 1) {
            case 1: Envelope[1].Width = TimeField(at, f); break;
            case 2: Envelope[2].Width = TimeField(at, f); break;
            case 3: Envelope[3].Width = TimeField(at, f); break;
            case 4: Envelope[1].Volume = ToVolume(IntField(at, f)); break;
            case 5: Envelope[2].Volume = ToVolume(IntField(at, f)); break;
            case 6: Envelope[3].Volume = ToVolume(IntField(at, f)); break;
            case 7: Envelope[4].Volume = ToVolume(IntField(at, f)); break;
            case 8: break;  // "%"
            case 9: Envelope[4].Width = TimeField(at, f); break;
            case 10: Envelope[5].Width = TimeField(at, f); break;
            case 11: Envelope[5].Volume = ToVolume(IntField(at, f)); break;
            default: break;
        }
    }
    Envelope[0].Width = 0;
    Envelope[0].Volume = 0;
    Envelope[6].Width = 0;
    Envelope[6].Volume = 0;
    if (Envelope[5].Width != 0 || Envelope[5].Volume != 0) Envelope[5].Used = true;
}

void TUtauNote::UpdateStart() {
    if (SectionName() == "#PREV") {
        StartTick = -Length;
        StartMs = -TickToMs(Length);
    } else if (PrevNote == nullptr) {
        StartTick = 0;
        StartMs = 0;
    } else {
        StartTick = PrevNote->StartTick + PrevNote->Length;
        StartMs = PrevNote->StartMs + PrevNote->TickToMs(PrevNote->Length);
    }
}

double TUtauNote::TickToMs(double Ticks) const { return Ticks * kTicksToMsAtTempo / Tempo; }

double TUtauNote::GetEnvelopeEnd() {
    double end = GetPreUtterance() + TickToMs(Length);
    if (NextNote != nullptr && !IsRestLyric(NextNote->Lyric)) {
        end = end - NextNote->GetPreUtterance() + NextNote->GetVoiceOverlap();
    }
    return end;
}

void TUtauNote::StoreOrig() {
    Orig.Intensity = Intensity;
    Orig.StoreEnvelope(Envelope);
}

void TNoteOrig::StoreEnvelope(const std::array<TEnvPoint, 7>& Envelope) {
    EnvelopeUsed = 0;
    for (std::size_t k = 1; k <= 5; ++k) {
        EnvelopeWidth[k - 1] = Envelope[k].Width;
        EnvelopeVolume[k - 1] = Envelope[k].Volume;
        if (Envelope[k].Used) EnvelopeUsed = static_cast<std::uint8_t>(EnvelopeUsed | (1u << (k - 1)));
    }
}

void TNoteOrig::RestoreEnvelope(std::array<TEnvPoint, 7>& Envelope) const {
    for (std::size_t k = 1; k <= 5; ++k) {
        Envelope[k].Width = EnvelopeWidth[k - 1];
        Envelope[k].Volume = EnvelopeVolume[k - 1];
        Envelope[k].Used = (EnvelopeUsed >> (k - 1)) & 1u;
    }
}

bool TNoteOrig::EnvelopeChanged(const std::array<TEnvPoint, 7>& Envelope) const {
    for (std::size_t k = 1; k <= 5; ++k) {
        if (std::fabs(Envelope[k].Width - EnvelopeWidth[k - 1]) >= 1.0) return true;
        if (Envelope[k].Volume != EnvelopeVolume[k - 1]) return true;
    }
    return false;
}

bool IsSectionHeader(std::string_view Line) { return Line.size() >= 2 && Line[0] == '[' && Line[1] == '#'; }

void ThrowNoMemoryForLine(const TTextFile& File, std::size_t Index) {
    const std::string_view text = File.Text(Index);
    const std::string key(text.substr(0, std::min<std::size_t>(text.find('='), 64)));
    const int number = static_cast<int>(Index) + 1;
    throw ReadError(File.Path, number, key, std::string(),
                    "\"" + File.Path + "\" の " + std::to_string(number) + " 行目: " + key +
                        " を読むためのメモリが足りません。");
}

double TUtauNote::PitchAt(double TimeMs) const {
    const auto& points = Portamento.Points;
    const double base = NoteNum * 100.0;
    if (points.size() < 2) {
        if (TimeMs < StartMs && PrevNote) return PrevNote->NoteNum * 100.0;
        return base;
    }
    std::size_t last = points.size();  // points before it have begun at TimeMs
    while (last > 0 && !(StartMs + points[last - 1].Time <= TimeMs)) --last;
    if (last == 0) return base + points.front().Pitch;
    if (last == points.size()) return base + points.back().Pitch;
    const TPortaPoint& a = points[last - 1];
    const TPortaPoint& b = points[last];
    const double t0 = StartMs + a.Time;
    const double t1 = StartMs + b.Time;
    const double p0 = base + a.Pitch;
    const double p1 = base + b.Pitch;
    return p0 + (p1 - p0) * (TimeMs - t0) / (t1 - t0);
}

void TUtauNote::SetEnvPoint(int Index, int Volume, double Time) {
    if (Time != kEnvelopeNoChange) {
        Envelope[static_cast<std::size_t>(Index)].Time = Time;
        const double end = GetEnvelopeEnd();
        auto& e = Envelope;
        e[0].Width = 0;
        e[1].Width = e[1].Time;
        e[2].Width = e[2].Time - e[1].Time;
        e[5].Width = e[5].Time - e[2].Time;
        e[4].Width = end - e[4].Time;
        e[3].Width = e[4].Time - e[3].Time;
    }
    if (Volume != kEnvelopeNoChange) Envelope[static_cast<std::size_t>(Index)].Volume = ToVolume(Volume);
}

void TUtauNote::CalcEnvTimes() {
    auto& e = Envelope;
    e[0].Time = 0;
    e[1].Time = e[1].Width;
    e[2].Time = e[1].Time + e[2].Width;
    e[5].Time = e[2].Time + e[5].Width;
    const double end = GetEnvelopeEnd();
    e[4].Time = end - e[4].Width;
    e[3].Time = e[4].Time - e[3].Width;
    e[6].Time = end;
}

double TUtauNote::GetPreUtterance() {
    if (FitPending) CalcEffective();
    return EffPreUtterance;
}

double TUtauNote::GetVoiceOverlap() {
    if (FitPending) CalcEffective();
    return EffVoiceOverlap;
}

void TUtauNote::SetVelocity(double Value) { Velocity = Value; }

double TUtauNote::VelocityFactor() const { return std::pow(2.0, 1.0 - Velocity / 100.0); }

void TUtauNote::CalcEffective() {
    const double factor = VelocityFactor();
    const double p = PreUtterance * factor;
    const double o = VoiceOverlap * factor;
    EffPreUtterance = p;
    EffVoiceOverlap = o;
    if (PrevNote != nullptr) {
        // A previous note of negative length (one host writes such context
        // rests) leaves no room at all, rather than a negative one.
        const double h = std::max(0.0, PrevNote->TickToMs(PrevNote->Length) / 2);
        const double g = p - o;
        if (g > h) {
            EffPreUtterance = p * h / g;
            EffVoiceOverlap = o * h / g;
        }
    }
    FitPending = false;
}

int TUtauNote::AddPitchPoint(const std::string& Shape, double Time, double Pitch) {
    return Portamento.AddPoint(Shape, Time, Pitch - NoteNum * 100.0);
}

namespace {

void AppendLine(TOutputBuffer& out, std::string_view line) {
    out.Append(line);
    out.Append("\r\n");
}

void AppendEnvelopeLine(const TUtauNote& n, TOutputBuffer& out) {
    const auto& e = n.Envelope;
    out.Append("Envelope=");
    for (int k : {1, 2, 3}) {
        AppendFixed(out, e[static_cast<std::size_t>(k)].Width, 0);
        out.Append(',');
    }
    for (int k : {1, 2, 3, 4}) {
        AppendInt(out, e[static_cast<std::size_t>(k)].Volume);
        out.Append(',');
    }
    out.Append("%,");
    AppendFixed(out, e[4].Width, 0);
    if (e[5].Used) {
        out.Append(',');
        AppendFixed(out, e[5].Width, 0);
        out.Append(',');
        AppendInt(out, e[5].Volume);
    }
    out.Append("\r\n");
}

void AppendKey(TOutputBuffer& out, std::string_view key, const TPortamento& curve,
               void (TPortamento::*append)(TOutputBuffer&) const) {
    out.Append(key);
    (curve.*append)(out);
    out.Append("\r\n");
}

// A curve point takes a width, a pitch and a shape code of a few characters
// each; Intensity, the keys, PBS and the envelope take about as much as this.
constexpr std::size_t kBytesPerPoint = 16;
constexpr std::size_t kBytesPerNote = 128;

}  // namespace

void WriteNote(const TUtauNote& Note, TOutputBuffer& Out) {
    if (Note.SectionHeaderRaw().empty()) {
        Out.Append('[');
        Out.Append(Note.SectionName());
        AppendLine(Out, "]");
    } else {
        AppendLine(Out, Note.SectionHeaderRaw());
    }
    if (Note.Intensity != Note.Orig.Intensity) {
        Out.Append("Intensity=");
        AppendInt(Out, Note.Intensity);
        Out.Append("\r\n");
    }
    const TPortamento& curve = Note.Portamento;
    if (curve.Rebuilt) {
        AppendKey(Out, "PBW=", curve, &TPortamento::AppendPBW);
        AppendKey(Out, "PBY=", curve, &TPortamento::AppendPBY);
        AppendKey(Out, "PBS=", curve, &TPortamento::AppendPBS);
        AppendKey(Out, "PBM=", curve, &TPortamento::AppendPBM);
    } else {
        // Nobody rebuilt the curve: hand the host back exactly what it wrote.
        for (const std::string_view raw : {Note.RawPBW(), Note.RawPBY(), Note.RawPBS(), Note.RawPBM()}) {
            if (!raw.empty()) AppendLine(Out, raw);
        }
    }
    if (Note.Orig.EnvelopeChanged(Note.Envelope)) AppendEnvelopeLine(Note, Out);
}

std::size_t WrittenSizeEstimate(const TUtauNote& Note) {
    return Note.SectionName().size() + Note.SectionHeaderRaw().size() + Note.RawPBW().size() +
           Note.RawPBY().size() + Note.RawPBS().size() + Note.RawPBM().size() + kBytesPerNote +
           Note.Portamento.Points.size() * kBytesPerPoint;
}

}  // namespace sorvane
