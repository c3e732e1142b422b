// Applies the stored sound settings (music "bBgMusic", effects "bEffectMusic", volume "iMusic" for
// both) to the audio engine, sending each volume only when it differs from what was sent last.
#pragma once

class AudioManager {
public:
    static void UpdateMusicVolume();

    static float s_lastBgVolume;      // -1 until a volume is sent
    static float s_lastEffectVolume;  // -1 until a volume is sent
};
