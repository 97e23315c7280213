#pragma once
#include <string>

namespace sorvane {

class TUtauNote;

// The values hosts write, with room to spare. Values beyond them are refused
// when read: within them the passes' arithmetic stays far from the limits of
// a double, and what they write stays a number that every host reads.
inline constexpr double kLongestTime = 1e9;       // ms or ticks, either sign: Length, PreUtterance, widths
inline constexpr double kLowestTempo = 1;         // beats per minute
inline constexpr double kHighestTempo = 10000;
inline constexpr double kVelocityLimit = 1000;    // either sign; hosts write 0 to 200
inline constexpr int kLowestNoteNum = -1000;      // hosts write the MIDI range, 0 to 127
inline constexpr int kHighestNoteNum = 1000;

// The largest magnitude written for a time, a width or a pitch: twelve digits
// before the point at most, as the longest notes at the slowest tempo need.
inline constexpr double kLargestWritten = 1e12;

// Throws ReadError naming the note's header line, the key and the value when
// a value the note would write is no finite number within kLargestWritten:
// a song that would be tuned into values no host reads is refused whole.
void RefuseUnwritableValues(const TUtauNote& Note, const std::string& FilePath);

}  // namespace sorvane
