#pragma once
#include <string>

#include "preview/plot_scene.h"

namespace sorvane {

// The scene as a standalone SVG document (UTF-8): every shape in order,
// its Role as the element's class, the roll's and the envelope band's clip
// areas, and on the root the roll's meaning (data-view-start-ms,
// data-view-end-ms, data-low-note, data-high-note, data-roll) so a reader
// can find the time and pitch of any pixel.
std::string WriteSvg(const TPlotScene& Scene);

// The picture that `sorvane --plot` writes for Preview: the whole selection,
// 1200 x 640 pixels.
std::string PreviewSvg(const TPreview& Preview);

}  // namespace sorvane
