#pragma once
#include <cmath>
#include <cstdint>

namespace sorvane {

// A volume for SetEnvPoint from a computed percentage: truncated toward zero
// and clamped to 0..65535 before it becomes an integer.
inline int EnvVolumeArg(double Percent) {
    constexpr double MaxVolume = 65535;
    if (!(Percent > 0)) return 0;  // negative, zero or no number
    if (Percent >= MaxVolume) return static_cast<int>(MaxVolume);
    return static_cast<int>(Percent);  // truncates toward zero
}

// Envelope volumes are whole percent in 16 bits. Every pass stores a scaled
// volume as Trunc(V x Factor + 0.5), clamped to 0..65535 so that a negative
// factor (the phrase arch outside its phrase) gives silence, not a wrapped
// value. A product that is no number (a factor from a degenerate range)
// leaves the volume as it was.
inline std::uint16_t ScaledVolume(std::uint16_t Volume, double Factor) {
    const double Product = Volume * Factor + 0.5;
    if (std::isnan(Product)) return Volume;
    return static_cast<std::uint16_t>(EnvVolumeArg(Product));
}

}  // namespace sorvane
