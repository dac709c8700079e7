/*
 * Plays a WAV file without waiting for it to finish. It builds the sound effect on the first Play
 * and reuses it after that; whether an audio output exists is read only once, in the constructor.
 */
#include "app/services/completion_sound.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace tessivar::app {

CompletionSound::CompletionSound(const QString& wavPath)
    : path_(wavPath), devicePresent_(!QMediaDevices::audioOutputs().isEmpty()) {}

CompletionSound::~CompletionSound() = default;

void CompletionSound::Play() {
    // The file is checked on each call, so a file added or removed later is noticed.
    if (!devicePresent_ || !QFileInfo::exists(path_)) {
        return;
    }
    if (!effect_) {
        effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(path_));
    }
    effect_->play();
}

}  // namespace tessivar::app
