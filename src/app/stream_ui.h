#pragma once
#include <iosfwd>

#include "document/ui_services.h"

namespace sorvane {

// The UI services of a run without a window: warnings and questions go to a
// stream (standard error) as lines starting with "sorvane: "; a question is
// answered No, which changes nothing; beeps and message pumping do nothing.
class TStreamUi : public TUiServices {
public:
    explicit TStreamUi(std::ostream& Err);
    void Warn(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    void Beep() override;
    void ProcessMessages() override;

private:
    std::ostream& Err_;
};

}  // namespace sorvane
