// The sound played when a run is over: Ok.Wav beside the executable, when the option asks
// for it and the machine has an audio output. It never waits for the sound to end, and a
// machine without an output plays nothing.
#pragma once

#include <QString>
#include <memory>

class QSoundEffect;

namespace tessivar::app {

class CompletionSound {
public:
    explicit CompletionSound(const QString& wavPath);
    ~CompletionSound();
    CompletionSound(const CompletionSound&) = delete;
    CompletionSound& operator=(const CompletionSound&) = delete;

    // Asked once, at start-up.
    bool DevicePresent() const { return devicePresent_; }
    void Play();

private:
    QString path_;
    bool devicePresent_ = false;
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace tessivar::app
