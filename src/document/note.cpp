#include "document/note.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "document/read_error.h"
#include "document/stringtools.h"
#include "document/value_limits.h"
#include "document/voicebank.h"

namespace sorvane {

namespace {

constexpr int kEnvelopeNoChange = -9999;
constexpr double kTicksToMsAtTempo = 125.0;  // 60000 ms / 480 ticks per quarter note

std::string WithoutCommas(const std::string& value) {
    std::string s;
    s.reserve(value.size());
    for (char c : value) {
        if (c != ',') s += c;
    }
    return s;
}

bool IsHeader(const std::string& line) { return line.size() >= 2 && line[0] == '[' && line[1] == '#'; }

// Where a value of a note section stands, for the messages of conversion errors.
struct TKeyPlace {
    const TTextFile& File;
    const TTextLine& Line;
    std::string Key;
};

[[noreturn]] void ThrowConversion(const TKeyPlace& at, const std::string& value) {
    throw ReadError(at.File.Path, at.Line.Number, at.Key, value,
                    "\"" + at.File.Path + "\" の " + std::to_string(at.Line.Number) + " 行目: " + at.Key +
                        " の値 \"" + value + "\" は数値として読めません。");
}

double ToFloat(const TKeyPlace& at, const std::string& value) {
    double v = 0;
    if (!TryParseFloat(value, v)) ThrowConversion(at, value);
    return v;
}

int ToInt(const TKeyPlace& at, const std::string& value) {
    int v = 0;
    if (!TryParseInt(value, v)) ThrowConversion(at, value);
    return v;
}

// A value too large for the memory left: the line and key are named, as for
// any value that cannot be read.
[[noreturn]] void ThrowOutOfMemory(const TTextFile& file, const TTextLine& line) {
    const std::string key = line.Text.substr(0, std::min<std::size_t>(line.Text.find('='), 64));
    throw ReadError(file.Path, line.Number, key, std::string(),
                    "\"" + file.Path + "\" の " + std::to_string(line.Number) + " 行目: " + key +
                        " を読むためのメモリが足りません。");
}

// Values beyond what hosts write are refused at their line (value_limits.h).
[[noreturn]] void ThrowOutOfRange(const TKeyPlace& at, const std::string& value, double lowest, double highest) {
    throw ReadError(at.File.Path, at.Line.Number, at.Key, value,
                    "\"" + at.File.Path + "\" の " + std::to_string(at.Line.Number) + " 行目: " + at.Key + " の値 \"" +
                        value + "\" は範囲外です (" + FormatGeneral(lowest) + " から " + FormatGeneral(highest) +
                        " まで)。");
}

double ToLimited(const TKeyPlace& at, const std::string& value, double lowest, double highest) {
    const double v = ToFloat(at, value);
    if (v < lowest || v > highest) ThrowOutOfRange(at, value, lowest, highest);
    return v;
}

double ToTime(const TKeyPlace& at, const std::string& value) { return ToLimited(at, value, -kLongestTime, kLongestTime); }

std::uint16_t ToVolume(int v) {
    if (v < 0) return 0;
    if (v > 65535) return 65535;
    return static_cast<std::uint16_t>(v);
}

// A curve holds at most MaxPoints points, so only the first tokens of a
// pitch-bend line count: a line of millions of values is cut before it is
// split, rather than held as millions of strings.
std::string CurvePart(const std::string& line, const char* delims) {
    constexpr std::size_t kTokens = TPortamento::MaxPoints + 1;
    std::size_t at = 0;
    for (std::size_t found = 0; found < kTokens; ++found) {
        at = line.find_first_of(delims, at);
        if (at == std::string::npos) return line;
        ++at;
    }
    return line.substr(0, at - 1);
}

// PBS is written "t;y" by most hosts, but "t", "t;" and "t,y" occur too;
// all become the tokens name, t, y with a missing y read as 0.
std::vector<std::string> PbsTokens(const std::string& line) {
    std::vector<std::string> tokens;
    SplitByChars(CurvePart(line, "=;"), "=;", &tokens);
    if (tokens.size() == 2 && !tokens[1].empty()) {
        std::vector<std::string> parts;
        SplitByChars(CurvePart(tokens[1], ","), ",", &parts);
        tokens.resize(1);
        tokens.push_back(parts[0]);
        tokens.push_back(parts.size() > 1 ? parts[1] : std::string("0"));
    }
    return tokens;
}

}  // namespace

// Asked on every envelope move; a plain byte test keeps it cheap.
bool IsRestLyric(const std::string& Lyric) { return Lyric.size() == 1 && (Lyric[0] == 'R' || Lyric[0] == 'r'); }

TUtauNote::TUtauNote() {
    Envelope[1] = TEnvPoint{0, 0, true, 0};
    Envelope[2] = TEnvPoint{5, 100, true, 0};
    Envelope[3] = TEnvPoint{35, 100, true, 0};
    Envelope[4] = TEnvPoint{0, 0, true, 0};
    Envelope[5] = TEnvPoint{0, 0, false, 0};
    StoreOrig();
}

int TUtauNote::ReadSection(const TTextFile& File, int Index, double StartTickArg, double TempoArg,
                           const TVoicebank& Voicebank) {
    const auto& lines = File.Lines;
    const std::string& header = lines[static_cast<std::size_t>(Index)].Text;
    if (!IsHeader(header) || header.back() != ']') return -1;
    SectionName = header.substr(1, header.size() - 2);
    SectionHeaderRaw = lines[static_cast<std::size_t>(Index)].Bytes();
    HeaderLine = lines[static_cast<std::size_t>(Index)].Number;
    StartTick = StartTickArg;

    std::vector<std::string> pbs, pbw, pby, pbm;
    int result = -2;
    std::size_t i = static_cast<std::size_t>(Index) + 1;
    try {
        for (; i < lines.size(); ++i) {
            const TTextLine& line = lines[i];
            if (IsHeader(line.Text)) {
                result = static_cast<int>(i);
                break;
            }
            const std::size_t eq = line.Text.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = line.Text.substr(0, eq);
            // Curve and envelope lines are read from the line itself: a copy of
            // their values (millions of numbers in a damaged file) would hold
            // them twice more.
            const bool wholeLine = name == "PBS" || name == "PBW" || name == "PBY" || name == "PBM" || name == "Envelope";
            const std::string value = wholeLine ? std::string() : line.Text.substr(eq + 1);
            const TKeyPlace at{File, line, name};
            const std::string number = wholeLine ? std::string() : WithoutCommas(value);

            if (name == "Length") {
                if (!number.empty()) Length = ToTime(at, number);
            } else if (name == "NoteNum") {
                if (!number.empty()) NoteNum = ToInt(at, number);
                if (NoteNum < kLowestNoteNum || NoteNum > kHighestNoteNum)
                    ThrowOutOfRange(at, number, kLowestNoteNum, kHighestNoteNum);
                const TGenon g = Voicebank.FindGenonForNote(Lyric, NoteNum);
                PreUtterance = g.PreUtterance;
                VoiceOverlap = g.VoiceOverlap;
            } else if (name == "Lyric") {
                if (!value.empty()) {
                    Lyric = value;
                    const TGenon g = Voicebank.FindGenon(Lyric);
                    PreUtterance = g.PreUtterance;
                    VoiceOverlap = g.VoiceOverlap;
                }
            } else if (name == "PreUtterance") {
                if (!number.empty()) PreUtterance = ToTime(at, number);
            } else if (name == "VoiceOverlap") {
                if (!number.empty()) VoiceOverlap = ToTime(at, number);
            } else if (name == "Velocity") {
                if (!number.empty()) SetVelocity(ToLimited(at, number, -kVelocityLimit, kVelocityLimit));
            } else if (name == "Intensity") {
                if (!number.empty()) Intensity = ToInt(at, number);
            } else if (name == "Moduration") {
                if (!number.empty()) Moduration = ToInt(at, number);
            } else if (name == "StartPoint") {
                if (!number.empty()) StartPoint = ToTime(at, number);
            } else if (name == "Tempo") {
                // 0 leaves the note the tempo of the one before it
                if (!number.empty()) Tempo = ToFloat(at, number);
                if (Tempo != 0 && !(Tempo >= kLowestTempo && Tempo <= kHighestTempo))
                    ThrowOutOfRange(at, number, kLowestTempo, kHighestTempo);
            } else if (name == "Envelope") {
                ReadEnvelope(line.Text, &line, File.Path);
            } else if (name == "PBS") {
                pbs = PbsTokens(line.Text);
                RawPBS = line.Bytes();
            } else if (name == "PBW") {
                SplitByChars(CurvePart(line.Text, "=,"), "=,", &pbw);
                RawPBW = line.Bytes();
            } else if (name == "PBY") {
                SplitByChars(CurvePart(line.Text, "=,"), "=,", &pby);
                RawPBY = line.Bytes();
            } else if (name == "PBM") {
                SplitByChars(CurvePart(line.Text, "=,"), "=,", &pbm);
                RawPBM = line.Bytes();
            }
        }
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory(File, lines[i]);
    }
    if (Tempo == 0) Tempo = TempoArg;
    if (pbs.size() >= 3 && pbw.size() >= 2) Portamento.ReadKeys(pbs, pbw, pby, pbm);
    return result;
}

void TUtauNote::ReadEnvelope(const std::string& Line, const TTextLine* Where, const std::string& FilePath) {
    const std::size_t eq = Line.find('=');
    std::vector<std::string> fields;
    SplitByChars(Line.substr(eq == std::string::npos ? Line.size() : eq + 1), ",", &fields);
    const TTextLine fallback{Line, std::string(), 0};
    const TTextFile file{FilePath, TTextEncoding::ShiftJis, false, {}};
    const TKeyPlace at{file, Where != nullptr ? *Where : fallback, "Envelope"};
    for (std::size_t i = 0; i < fields.size() && i < 11; ++i) {
        const std::string& f = fields[i];
        if (f.empty()) continue;
        switch (i + 1) {
            case 1: Envelope[1].Width = ToTime(at, f); break;
            case 2: Envelope[2].Width = ToTime(at, f); break;
            case 3: Envelope[3].Width = ToTime(at, f); break;
            case 4: Envelope[1].Volume = ToVolume(ToInt(at, f)); break;
            case 5: Envelope[2].Volume = ToVolume(ToInt(at, f)); break;
            case 6: Envelope[3].Volume = ToVolume(ToInt(at, f)); break;
            case 7: Envelope[4].Volume = ToVolume(ToInt(at, f)); break;
            case 8: break;  // "%"
            case 9: Envelope[4].Width = ToTime(at, f); break;
            case 10: Envelope[5].Width = ToTime(at, f); break;
            case 11: Envelope[5].Volume = ToVolume(ToInt(at, f)); break;
            default: break;
        }
    }
    Envelope[0].Width = 0;
    Envelope[0].Volume = 0;
    Envelope[6].Width = 0;
    Envelope[6].Volume = 0;
    if (Envelope[5].Width != 0 || Envelope[5].Volume != 0) Envelope[5].Used = true;
}

void TUtauNote::UpdatePosition() {
    FitPending = true;
    if (SectionName == "#PREV") {
        StartTick = -Length;
        StartMs = -TickToMs(Length);
    } else if (PrevNote == nullptr) {
        StartTick = 0;
        StartMs = 0;
    } else {
        StartTick = PrevNote->StartTick + PrevNote->Length;
        StartMs = PrevNote->StartMs + PrevNote->TickToMs(PrevNote->Length);
    }
    StoreOrig();
    CalcEnvTimes();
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
    Orig.Length = Length;
    Orig.NoteNum = NoteNum;
    Orig.Lyric = Lyric;
    Orig.PreUtterance = PreUtterance;
    Orig.VoiceOverlap = VoiceOverlap;
    Orig.Intensity = Intensity;
    Orig.Moduration = Moduration;
    for (int k = 1; k <= 5; ++k) {
        Orig.Envelope[k].Width = Envelope[k].Width;
        Orig.Envelope[k].Volume = Envelope[k].Volume;
        Orig.Envelope[k].Used = Envelope[k].Used;
    }
    Orig.StartPoint = StartPoint;
    Orig.Tempo = Tempo;
    Orig.Velocity = Velocity;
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

void TUtauNote::SetVelocity(double Value) {
    Velocity = Value;
    VelocityFactor = std::pow(2.0, 1.0 - Value / 100.0);
}

void TUtauNote::CalcEffective() {
    const double p = PreUtterance * VelocityFactor;
    const double o = VoiceOverlap * VelocityFactor;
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

bool EnvelopeChanged(const TUtauNote& n) {
    for (int k = 1; k <= 5; ++k) {
        if (std::fabs(n.Envelope[k].Width - n.Orig.Envelope[k].Width) >= 1.0) return true;
        if (n.Envelope[k].Volume != n.Orig.Envelope[k].Volume) return true;
    }
    return false;
}

std::string EnvelopeLine(const TUtauNote& n) {
    const auto& e = n.Envelope;
    auto w = [](double v) { return FormatFixed(v, 0); };
    auto v = [](std::uint16_t x) { return std::to_string(x); };
    std::string s = "Envelope=" + w(e[1].Width) + "," + w(e[2].Width) + "," + w(e[3].Width) + "," + v(e[1].Volume) +
                    "," + v(e[2].Volume) + "," + v(e[3].Volume) + "," + v(e[4].Volume) + ",%," + w(e[4].Width);
    if (e[5].Used) s += "," + w(e[5].Width) + "," + v(e[5].Volume);
    return s;
}

}  // namespace

void WriteNote(TUtauNote& Note, std::vector<std::string>& List) {
    List.push_back(Note.SectionHeaderRaw.empty() ? "[" + Note.SectionName + "]" : Note.SectionHeaderRaw);
    if (Note.Intensity != Note.Orig.Intensity) List.push_back("Intensity=" + std::to_string(Note.Intensity));
    if (Note.Portamento.Rebuilt) {
        List.push_back("PBW=" + Note.Portamento.FormatPBW());
        List.push_back("PBY=" + Note.Portamento.FormatPBY());
        List.push_back("PBS=" + Note.Portamento.FormatPBS());
        List.push_back("PBM=" + Note.Portamento.FormatPBM());
    } else {
        // Nobody rebuilt the curve: hand the host back exactly what it wrote.
        for (const std::string* raw : {&Note.RawPBW, &Note.RawPBY, &Note.RawPBS, &Note.RawPBM}) {
            if (!raw->empty()) List.push_back(*raw);
        }
    }
    if (EnvelopeChanged(Note)) List.push_back(EnvelopeLine(Note));
}

}  // namespace sorvane
