#pragma once

namespace dendrix::ui {

/// Holds the main window's FUpdating flag set for one scope: while the program writes into
/// its own controls, their change handlers must not take the write for a user's edit. The
/// destructor puts the flag back even when the write throws, so no error can leave every
/// change handler dead.
class UpdatingGuard {
public:
    explicit UpdatingGuard(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~UpdatingGuard() { flag_ = previous_; }
    UpdatingGuard(const UpdatingGuard&) = delete;
    UpdatingGuard& operator=(const UpdatingGuard&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace dendrix::ui
