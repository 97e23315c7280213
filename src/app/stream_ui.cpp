/*
 * Writes warnings and questions to the caller's stream, which must outlive this object because
 * only a reference is kept.
 */
#include "app/stream_ui.h"

#include <ostream>

namespace sorvane {

TStreamUi::TStreamUi(std::ostream& Err) : Err_(Err) {}

void TStreamUi::Warn(const std::string& text) { Err_ << "sorvane: " << text << '\n'; }

bool TStreamUi::AskYesNo(const std::string& text) {
    Err_ << "sorvane: " << text << " (no)\n";
    return false;
}

void TStreamUi::Beep() {}

void TStreamUi::ProcessMessages() {}

}  // namespace sorvane
