#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "document/output_buffer.h"

namespace sorvane {

// One point of a pitch-bend curve.
struct TPortaPoint {
    double Time = 0;     // ms from the owning note's beat start, negative before it
    double Pitch = 0;    // cents relative to the owning note's NoteNum x 100
    char Shape = '\0';  // segment leading here: 'S', 'L', 'R', 'J'; '\0' (none) on the first point
};

// A note's pitch-bend curve: at most MaxPoints points, kept in the order added.
class TPortamento {
public:
    static constexpr int MaxPoints = 50;

    // Appends a point; -1 and no change when the curve is full.
    int AddPoint(const std::string& Shape, double Time, double Pitch);
    void Clear();
    int Count() const { return static_cast<int>(Points.size()); }

    // Rebuilds the curve from a section's PBS, PBW, PBY and PBM lines (keys
    // included, empty when absent) when PBS gives a time and a pitch and PBW
    // at least one width (true); otherwise the curve stays as it is.
    bool ReadLines(std::string_view PBS, std::string_view PBW, std::string_view PBY, std::string_view PBM);

    std::string FormatPBS() const;
    std::string FormatPBW() const;
    std::string FormatPBY() const;
    std::string FormatPBM() const;
    // The same values appended to Out, as the file is written.
    void AppendPBS(TOutputBuffer& Out) const;
    void AppendPBW(TOutputBuffer& Out) const;
    void AppendPBY(TOutputBuffer& Out) const;
    void AppendPBM(TOutputBuffer& Out) const;

    // Set by Clear and AddPoint, left false by ReadLines: a curve that nobody
    // rebuilt is written back as the pitch-bend lines it was read from.
    bool Rebuilt = false;

    std::vector<TPortaPoint> Points;

private:
    int Add(char Shape, double Time, double Pitch);
};

}  // namespace sorvane
