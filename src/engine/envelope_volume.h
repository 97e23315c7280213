#pragma once
#include <cstdint>

namespace sorvane {

// Envelope volumes are whole percent in 16 bits. Every pass stores a scaled
// volume as Trunc(V x Factor + 0.5), clamped to 0..65535 so that a negative
// factor (the phrase arch outside its phrase) gives silence, not a wrapped
// value. A product that is no number (a factor from a degenerate range)
// leaves the volume as it was.
std::uint16_t ScaledVolume(std::uint16_t Volume, double Factor);

// A volume for SetEnvPoint from a computed percentage: truncated toward zero
// and clamped to 0..65535 before it becomes an integer.
int EnvVolumeArg(double Percent);

}  // namespace sorvane
