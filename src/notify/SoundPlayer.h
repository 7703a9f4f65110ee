#pragma once

#include <QString>

// Plays the notification sound. Called on the window's thread; returns at once. The player
// itself lives with the windows: the audio library brings the GUI module with it, which
// the core keeps out.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void PlaySoundFile(const QString& path) = 0;
};
