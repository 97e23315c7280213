#include "engine/envelope_volume.h"

#include <cmath>

namespace sorvane {
namespace {

constexpr double MaxVolume = 65535;

}  // namespace

std::uint16_t ScaledVolume(std::uint16_t Volume, double Factor) {
    const double Product = Volume * Factor + 0.5;
    if (std::isnan(Product)) return Volume;
    return static_cast<std::uint16_t>(EnvVolumeArg(Product));
}

int EnvVolumeArg(double Percent) {
    if (!(Percent > 0)) return 0;  // negative, zero or no number
    if (Percent >= MaxVolume) return static_cast<int>(MaxVolume);
    return static_cast<int>(Percent);  // truncates toward zero
}

}  // namespace sorvane
