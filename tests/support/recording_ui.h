#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "document/ui_services.h"

namespace sorvane::testing {

// Records every message, question and beep in order; answers questions from
// a queue (No when it runs dry) so a test states the user's replies up front.
// WhileAsking runs while a question is shown, as the rest of the world goes on.
class TRecordingUi : public TUiServices {
public:
    void Warn(const std::string& text) override { Events.push_back("warn:" + text); }
    bool AskYesNo(const std::string& text) override {
        Events.push_back("ask:" + text);
        if (WhileAsking) WhileAsking();
        if (Answers.empty()) return false;
        bool yes = Answers.front();
        Answers.pop_front();
        return yes;
    }
    void Beep() override { Events.push_back("beep"); }
    void ProcessMessages() override { ++Pumps; }

    std::vector<std::string> Events;
    std::deque<bool> Answers;
    std::function<void()> WhileAsking;
    int Pumps = 0;
};

}  // namespace sorvane::testing
