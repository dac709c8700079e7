// Keeps the machine awake while a run is under way: logind's inhibitor lock on "sleep",
// asked for over the system bus. The lock lasts as long as the descriptor logind hands
// out stays open. Where there is no system bus or no logind, nothing is held and nothing
// fails.
#pragma once

#include <string>

namespace tessivar {

class SleepInhibitor {
public:
    SleepInhibitor() = default;
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    // Asks for the lock, naming why; true when it is held. Asking again while held keeps
    // the lock already held.
    bool Acquire(const std::string& why);
    // Lets go of the lock, if held.
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace tessivar
