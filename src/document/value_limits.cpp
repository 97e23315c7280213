/*
 * Checks a note's portamento and envelope numbers in the form they take in the file: times as
 * steps between points, pitches divided by ten. The first one out of range ends the check with a
 * ReadError.
 */
#include "document/value_limits.h"

#include <cmath>

#include "document/note.h"
#include "document/read_error.h"
#include "document/stringtools.h"

namespace sorvane {

namespace {

constexpr double kCentsPerFileUnit = 10.0;  // PBS and PBY hold tenths of a semitone

bool Writable(double Value) { return std::isfinite(Value) && std::fabs(Value) <= kLargestWritten; }

// The message tells the user the song is unchanged, so this has to be thrown before any result is
// written back.
[[noreturn]] void Refuse(const TUtauNote& Note, const std::string& FilePath, const char* Key, double Value) {
    const std::string value = FormatGeneral(Value);
    // The note as the user finds it in the editor: its section and lyric.
    const std::string shown = "[" + std::string(Note.SectionName()) + "]" + (Note.Lyric.empty() ? "" : "「" + std::string(Note.Lyric) + "」");
    throw ReadError(FilePath, Note.HeaderLine, Key, value,
                    "\"" + FilePath + "\" の " + std::to_string(Note.HeaderLine) + " 行目の " + shown +
                        ": 調整すると " + Key + " が \"" + value +
                        "\" になり、ホストが読めない値になります。音符の値を確かめてください。\n曲は変更されていません。");
}

}  // namespace

void RefuseUnwritableValues(const TUtauNote& Note, const std::string& FilePath) {
    const auto& points = Note.Portamento.Points;
    // Points that were not rebuilt are skipped; the envelope is checked either way.
    for (std::size_t i = 0; Note.Portamento.Rebuilt && i < points.size(); ++i) {
        const double time = i == 0 ? points[0].Time : points[i].Time - points[i - 1].Time;
        // Step and time are both tested: times of -6e11 and 6e11 pass, but their step of 1.2e12
        // does not.
        if (!Writable(time) || !Writable(points[i].Time)) Refuse(Note, FilePath, i == 0 ? "PBS" : "PBW", time);
        const double pitch = points[i].Pitch / kCentsPerFileUnit;
        if (!Writable(pitch)) Refuse(Note, FilePath, i == 0 ? "PBS" : "PBY", pitch);
    }
    for (std::size_t k = 1; k <= 5; ++k)
        if (!Writable(Note.Envelope[k].Width)) Refuse(Note, FilePath, "Envelope", Note.Envelope[k].Width);
}

}  // namespace sorvane
