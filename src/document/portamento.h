#pragma once
#include <string>
#include <vector>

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

    // Rebuilds the curve from the token lists of PBS (split at "=;") and
    // PBW, PBY, PBM (split at "=,"); token 0 is the key's name.
    void ReadKeys(const std::vector<std::string>& PBS, const std::vector<std::string>& PBW,
                  const std::vector<std::string>& PBY, const std::vector<std::string>& PBM);

    std::string FormatPBS() const;
    std::string FormatPBW() const;
    std::string FormatPBY() const;
    std::string FormatPBM() const;

    // Set by Clear and AddPoint, left false by ReadKeys: a curve that nobody
    // rebuilt is written back as the pitch-bend lines it was read from.
    bool Rebuilt = false;

    std::vector<TPortaPoint> Points;
};

}  // namespace sorvane
