#pragma once

namespace sorvane {

// Marks a view's own changes to its controls, so that the change events they
// raise are not taken for the user's; restores the flag also when an error
// leaves early.
class TSyncScope {
public:
    explicit TSyncScope(bool& Flag) : Flag_(Flag), Old_(Flag) { Flag_ = true; }
    ~TSyncScope() { Flag_ = Old_; }
    TSyncScope(const TSyncScope&) = delete;
    TSyncScope& operator=(const TSyncScope&) = delete;

private:
    bool& Flag_;
    bool Old_;
};

}  // namespace sorvane
