#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/portamento.h"
#include "document/text_decoder.h"

namespace sorvane {

class TVoicebank;

// Given to SetEnvPoint for a volume or a time: leave that part unchanged.
inline constexpr int kEnvelopeNoChange = -9999;

// LyricKind, as the phrase analysis sets it; a note it never saw (a context
// note) stays a rest.
inline constexpr int kLyricRest = 0;
inline constexpr int kLyricSung = 1;
inline constexpr int kLyricSungAfterVowel = 2;  // the lyric begins with a vowel letter and a space

// A section header of the plug-in file begins "[#".
bool IsSectionHeader(std::string_view Line);

// A value too large for the memory left: ReadError naming the line and its
// key, as for any value that cannot be read.
[[noreturn]] void ThrowNoMemoryForLine(const TTextFile& File, std::size_t Index);

// One point of the volume envelope. In time order the points run
// 0, 1, 2, 5, 3, 4, 6; point 0 is the start of the sound, 6 its end.
struct TEnvPoint {
    double Width = 0;       // ms, the p value of the Envelope key
    std::uint16_t Volume = 0;  // percent, the v value
    bool Used = false;      // meaningful for point 5 only
    double Time = 0;        // ms from the start of the note's sound
};

// What WriteNote compares the note with: the values as loaded that it writes
// back only when they changed. Nothing else of the loaded values is kept.
// Of the envelope only points 1 to 5 (at [k - 1]) are kept: points 0 and 6
// never hold a width or a volume.
struct TNoteOrig {
    int Intensity = 100;
    std::uint8_t EnvelopeUsed = 0;  // bit k - 1 for point k
    std::array<std::uint16_t, 5> EnvelopeVolume{};
    std::array<double, 5> EnvelopeWidth{};

    void StoreEnvelope(const std::array<TEnvPoint, 7>& Envelope);
    // Widths, volumes and the use of point 5 back as they were loaded.
    void RestoreEnvelope(std::array<TEnvPoint, 7>& Envelope) const;
    // Whether the envelope is written: a width moved by 1 ms or more, or a volume changed.
    bool EnvelopeChanged(const std::array<TEnvPoint, 7>& Envelope) const;
};

// A note's texts as ReadSection finds them: views into the file's text.
struct TSectionTexts {
    std::string_view Name;       // without brackets: "#0012", "#PREV", "#NEXT"
    std::string_view HeaderRaw;  // the header line's bytes as read
    std::string_view PBW, PBY, PBS, PBM;
    std::string_view Lyric;  // the last one that is not empty
};

// A text of a note as a place in its document's block of note texts: a
// million notes would spend 40 MB more on full views.
struct TNoteText {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
};

// One note section of the plug-in file. Times in ms unless named ticks;
// pitches in cents on the NoteNum x 100 scale.
class TUtauNote {
public:
    TUtauNote();
    TUtauNote(const TUtauNote&) = delete;

    // Reads the section whose header is at line Index. Returns the index of
    // the next header, -2 at the end of the file, -1 when the line at Index is
    // no header. Throws ReadError on a value that does not convert. The
    // section's name, header and pitch-bend lines are left in Texts, as views
    // into File, for the document to keep (UseTexts). The voicebank lookup
    // its lines ask for is left for ApplyVoiceLookup.
    int ReadSection(const TTextFile& File, int Index, double StartTick, double Tempo, TSectionTexts& Texts);
    // The pre-utterance and the overlap that the section's last Lyric or
    // NoteNum line looks up in the voicebank, where no line after it set
    // them; so the voicebank may be read while the sections are. File is the
    // one ReadSection read; a lack of memory is a ReadError naming that line.
    void ApplyVoiceLookup(const TVoicebank& Voicebank, const TTextFile& File);
    // The curve of a section whose pitch-bend lines are their own bytes is
    // read from the lines the document keeps (after UseTexts), here.
    void ReadPendingCurve();
    // Points the note's texts at Texts, which lie in the block at Base
    // (less than 4 GiB long) and outlive the note.
    void UseTexts(const char* Base, const TSectionTexts& Texts);
    std::string_view SectionName() const { return TextOf(Name_); }            // without brackets
    std::string_view SectionHeaderRaw() const { return TextOf(HeaderRaw_); }  // written back unchanged
    // The pitch-bend lines as read (last PBW, PBY, PBS, PBM line each, raw
    // bytes, empty when absent), for a curve that nobody rebuilt.
    std::string_view RawPBW() const { return TextOf(PBW_); }
    std::string_view RawPBY() const { return TextOf(PBY_); }
    std::string_view RawPBS() const { return TextOf(PBS_); }
    std::string_view RawPBM() const { return TextOf(PBM_); }
    // Envelope=... as a whole line, key included.
    // LineNumber and FilePath name the line in messages.
    void ReadEnvelope(std::string_view Line, int LineNumber = 0, const std::string& FilePath = std::string());
    // StartTick and StartMs from the note before, whose own must be set.
    void UpdateStart();
    double TickToMs(double Ticks) const;
    double GetEnvelopeEnd();
    void StoreOrig();
    // kEnvelopeNoChange for Volume or Time leaves that part unchanged.
    void SetEnvPoint(int Index, int Volume, double Time);
    void CalcEnvTimes();
    double GetPreUtterance();
    double GetVoiceOverlap();
    void SetVelocity(double Value);
    void CalcEffective();
    // Pitch absolute (cents); stored relative to NoteNum x 100.
    int AddPitchPoint(const std::string& Shape, double Time, double Pitch);
    // The pitch of the note's curve at TimeMs (StartMs scale), cents, its
    // points joined by straight lines: before a curve of two points or more
    // its first point's pitch, after it its last one's; without a curve the
    // previous note's pitch before StartMs and the note's own from there.
    double PitchAt(double TimeMs) const;

    // The fields every pass reads come first and lie together, so a sweep
    // over thousands of notes touches as few cache lines as it can; what is
    // needed only for reading and writing the file follows at the end.
    TUtauNote* NextNote = nullptr;
    TUtauNote* PrevNote = nullptr;
    double StartTick = 0;
    double StartMs = 0;
    double Tempo = 0;
    double Length = 0;
    double EffPreUtterance = 0;
    double EffVoiceOverlap = 0;
    int NoteNum = 0;
    int Intensity = 100;
    // A view: a loaded note's into its document's block of texts; a note
    // made by hand points it at a text that outlives the note.
    std::string_view Lyric;
    std::array<TEnvPoint, 7> Envelope{};
    TPortamento Portamento;

    // Annotations of the tuning engine; the note's own operations never touch them.
    int LyricKind = kLyricRest;
    int PitchStep = 0;
    double PhraseStartTime = 0;
    double PhraseEndTime = 0;
    TUtauNote* PhrasePrevNote = nullptr;
    bool PhraseHead = true;
    bool PhraseTail = true;
    bool OddInRun = true;
    bool CrossfadeWithPrev = false;
    // Not the engine's: the note's own "effective values need computing",
    // kept among these flags where it fills padding.
    bool FitPending = true;
    // Set by ReadSection, cleared by ReadPendingCurve: the curve is still to be read.
    bool CurvePending = false;
    // What ReadSection leaves for ApplyVoiceLookup: which lookup, and which
    // of its values a later line set (note.cpp's TVoiceLookup); beside the
    // flags, in their padding.
    std::uint8_t VoiceLookup = 0;
    double PrepWidth = 0;
    double TransOutWidth = 0;
    double TransInWidth = 0;
    double OverWidth = 0;
    double RepeatOutWidth = 0;
    double RepeatInWidth = 0;
    double PhraseAccentWidth = 0;
    double PrepDepth = 0;
    double OverDepth = 0;
    double RepeatDepth = 0;
    double ArrivalTime = 0;

    // Values as the file holds them.
    double PreUtterance = 0;
    double VoiceOverlap = 0;
    double StartPoint = 0;
    double Velocity = 100;
    // What the velocity does to the consonant: 2 at 0, 1 at 100, 0.5 at 200.
    // Worked out when asked (once per fit) rather than kept in every record.
    double VelocityFactor() const;
    int Moduration = 0;
    // Where the section starts, for messages.
    int HeaderLine = 0;
    TNoteOrig Orig;

private:
    void ReadCurve(std::string_view PBS, std::string_view PBW, std::string_view PBY, std::string_view PBM);
    std::string_view TextOf(TNoteText Text) const { return {Texts_ + Text.Offset, Text.Length}; }

    // A loaded document keeps the note's texts in one block of its own (the
    // file's text is let go after the load); the copies share it.
    const char* Texts_ = "";
    TNoteText Name_, HeaderRaw_, PBW_, PBY_, PBS_, PBM_;

    // Only a whole document copies its notes: it points the links of the
    // copies at its own copies (TUtauNotes::CopyNotes).
    friend class TUtauNotes;
    TUtauNote& operator=(const TUtauNote&) = default;
};

// Appends the note's section as it is written back: header, Intensity when
// changed, the four pitch-bend keys, Envelope when changed. The lines are
// bytes ready for the file (ASCII, the header in the file's own encoding),
// each ended by CR LF.
void WriteNote(const TUtauNote& Note, TOutputBuffer& Out);
// About what WriteNote appends, to reserve the output once.
std::size_t WrittenSizeEstimate(const TUtauNote& Note);

bool IsRestLyric(std::string_view Lyric);

}  // namespace sorvane
