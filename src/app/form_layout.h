#pragma once
#include <deque>
#include <string>

#include "app/control.h"

namespace sorvane {

// Every control of the dialog in tab order, each in its initial state: check
// boxes checked, edits showing their initial fallback, everything enabled,
// the pitch page shown.
std::deque<TControl> BuildFormControls();

// Width of Text in pixels at the dialog font (12 px): full-width characters
// 12, half-width ones 7 - a little more than the font needs, so a caption
// laid out by it never gets clipped.
int CaptionWidth(const std::string& Text);

}  // namespace sorvane
