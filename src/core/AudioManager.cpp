#include "core/AudioManager.h"

#include "engine/Audio.h"
#include "engine/UserDefault.h"

float AudioManager::s_lastBgVolume = -1;
float AudioManager::s_lastEffectVolume = -1;

void AudioManager::UpdateMusicVolume() {
    auto& settings = eng::UserDefault::getInstance();
    float volume = static_cast<float>(settings.getIntegerForKey("iMusic", 50)) / 100.0f;
    float music = settings.getBoolForKey("bBgMusic", true) ? volume : 0.0f;
    float effects = settings.getBoolForKey("bEffectMusic", true) ? volume : 0.0f;
    auto& audio = eng::Audio::getInstance();
    if (music != s_lastBgVolume) audio.setBackgroundMusicVolume(music);
    if (effects != s_lastEffectVolume) audio.setEffectsVolume(effects);
    s_lastBgVolume = music;
    s_lastEffectVolume = effects;
}
