/*
 * An actor that plays one sound file through AudioSound whenever its Action property is keyed
 * during animation. Registering members makes every property animatable and hooks OnActionKey to
 * Action keys. PLAY starts a sound only when audio is globally on and the actor and all its
 * ancestors are presented; STOP ends the current sound. The stored handle is the only link to that
 * sound: volume and pan changes reach it at once, and the destructor stops it unless the CONTINUAL
 * flag is set.
 */
#include "media/Audio.hpp"

#include "media/AudioSound.hpp"

#include <algorithm>

VELK_DEFINE_CLASS(Velk::Audio, "Velk::Audio", &Velk::Audio::RegisterMembers);
VELK_DEFINE_CLASS(Velk::AudioActionAnimator, "Velk::TypedAnimator<Velk::Audio::Action>", nullptr);

namespace Velk
{

// Shared by every Audio. When false, PLAY keys start nothing, but STOP keys still stop sounds.
bool Audio::globalEnabled = true;

namespace
{

// Called for Action keys; the animator and int arguments are unused.
void ActionKey(Object* object, Animator*, int)
{
    static_cast<Audio*>(object)->OnActionKey();
}

} // namespace

void Audio::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Flags", &Audio::GetFlags, &Audio::SetFlags);
    info.DeclareAnimatable("Flags", &UIntAnimator::GetStaticClassInfo());
    info.AddProperty("FadeTime", &Audio::GetFadeTime, &Audio::SetFadeTime);
    info.DeclareAnimatable("FadeTime", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Volume", &Audio::GetVolume, &Audio::SetVolume);
    info.DeclareAnimatable("Volume", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Pan", &Audio::GetPan, &Audio::SetPan);
    info.DeclareAnimatable("Pan", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Action", &Audio::GetAction, &Audio::SetAction);
    info.DeclareAnimatable("Action", &AudioActionAnimator::GetStaticClassInfo(), &ActionKey);
    info.AddProperty("Group", &Audio::GetGroup, &Audio::SetGroup);
    info.DeclareAnimatable("Group", &SoundGroupAnimator::GetStaticClassInfo());
    info.AddProperty("Priority", &Audio::GetPriority, &Audio::SetPriority);
    info.DeclareAnimatable("Priority", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("File", &Audio::GetFile, &Audio::SetFile);
    info.DeclareAnimatable("File", &StringAnimator::GetStaticClassInfo());
    info.SetMetadata(
        "'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
        "'Metadata::EnumProperty' { Name 'Action' Group 1 Values 'Play,Stop' }\t\t"
        "'Metadata::PathProperty' { Name 'File' Group 2 Wildcard 'Audio files (*.ogg, *.mp3, "
        "*.wav)|*.ogg;*.mp3;*.wav' }\t\t"
        "'Metadata::BitMaskProperty' { Name 'Flags' Group 3 BitNames "
        "'Continual,Streamed,Looped' }\t\t"
        "'Metadata::EnumProperty' { Name 'Group' Group 4 Values "
        "'MASTER,MUSIC,MUSIC_SUB_0,MUSIC_SUB_1,AMBIENT,AMBIENT_SUB_0,AMBIENT_SUB_1,SFX,SFX_SUB_0,"
        "SFX_SUB_1,SFX_SUB_2,SFX_SUB_3,SFX_SUB_4,SFX_SUB_5,UI,UI_SUB_0,UI_SUB_1' }\t\t"
        "'Metadata::FloatProperty' { Name 'Priority' Group 6 Step 0.1 }\t\t"
        "'Metadata::FloatProperty' { Name 'FadeTime' Group 7 Step 0.1 }\t\t"
        "'Metadata::FloatProperty' { Name 'Volume' Group 8 Step 0.1 }\t\t"
        "'Metadata::FloatProperty' { Name 'Pan' Group 9 Step 0.1 }\t]}");
}

Audio::Audio() = default;

Audio::~Audio()
{
    // Continual sounds keep playing after the actor is destroyed, and only the handle is dropped.
    if (!(flags & CONTINUAL) && soundHandle != 0)
        AudioSound::StopSound(soundHandle, fadeTime);
}

void Audio::SetVolume(float value)
{
    // An unchanged value makes no AudioSound call. A new value applies at once with no fade, and
    // is kept for the next sound when none is playing.
    if (value == volume)
        return;
    volume = value;
    if (soundHandle != 0)
        AudioSound::SetSoundVolume(soundHandle, volume, 0.0f);
}

void Audio::SetPan(float value)
{
    if (value == pan)
        return;
    pan = value;
    if (soundHandle != 0)
        AudioSound::SetSoundPan(soundHandle, pan, 0.0f);
}

bool Audio::IsPresentedWithAncestors()
{
    // Walks up the parent chain; one actor that is not presented anywhere above hides the whole
    // branch.
    for (Actor* actor = this; actor; actor = actor->GetParent())
        if (!actor->IsPresented())
            return false;
    return true;
}

void Audio::StopCurrentSound()
{
    if (soundHandle != 0)
        AudioSound::StopSound(soundHandle, fadeTime);
    // Zeroed so the setters and destructor leave a stopped sound alone.
    soundHandle = 0;
}

void Audio::OnActionKey()
{
    if (action == PLAY && globalEnabled && IsPresentedWithAncestors())
    {
        // A continual sound keeps playing when a new one starts. Only the newest handle is kept,
        // so later volume, pan and stop calls reach that one alone.
        if (!(flags & CONTINUAL))
            StopCurrentSound();
        // For non-continual audio the old sound is already stopped, so an empty file turns PLAY
        // into a stop.
        if (file.empty() || (GetAttributes() & 1) != 0)
            return;
        const std::string path = GetCompletePath(file);
        // Created suspended so that looping, priority, volume and pan are all set before the
        // resume call below starts it.
        soundHandle = (flags & STREAMED) ? AudioSound::CreateSuspendedMusic(group, path)
                                         : AudioSound::CreateSuspendedSound(group, path);
        if (flags & LOOPED)
            AudioSound::LoopSound(soundHandle, -1);
        // Priority 0..1 maps to 0..127 with truncation: 0.5 gives 63, and 1.5 is clamped to 1 and
        // gives 127.
        AudioSound::SetSoundPriority(soundHandle,
                                     static_cast<int>(std::clamp(priority, 0.0f, 1.0f) * 127.0f));
        AudioSound::SetSoundVolume(soundHandle, volume, 0.0f);
        AudioSound::SetSoundPan(soundHandle, pan, 0.0f);
        AudioSound::ResumeSound(soundHandle, 0.0f);
    }
    else if (action == STOP)
    {
        // Stops whether or not audio is globally enabled or the actor is presented.
        StopCurrentSound();
    }
}

} // namespace Velk
