#pragma once
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SoundManager/SoundTables.h"
#include "platform/core/Component.h"

namespace tuvik::SoundManager {

// What the interface sound components share: a list of entries of which one is played on request,
// when the component first runs, when it is disabled, after a delay and at a repeat interval, all
// through the sound manager's effect players.
class SoundComponent : public Component {
public:
    bool PlayOnStart = false;    // Restart() when the component first runs
    bool PlayOnDisable = false;  // Play() right after the component is disabled
    bool PlayOnLoop = false;     // the loop flag the sound manager gets
    float Delay = 0;             // seconds to the first timed play
    // Seconds between timed plays; anything but a finite positive interval plays once.
    float Repeat = std::numeric_limits<float>::infinity();
    float Volumen = 1;  // multiplied by the manager's general effect volume
    // Seconds of the clip last started (0 when its entry had no clip, and after a stop), for other
    // components that wait for the sound to end.
    float AudioClipLength = 0;

    // An entry drawn uniformly at random; an empty list plays nothing.
    void Play();
    // Entry `index` of the list; an index outside it plays nothing.
    void Play(int index);
    // Entry `index`'s clip, for a player other than the effects'; null outside the list.
    std::shared_ptr<AudioClip> Clip(int index) const;

protected:
    SoundComponent();
    void Start() override;
    void OnDisable() override;

    virtual void Restart() = 0;
    virtual int EntryCount() const = 0;
    virtual std::shared_ptr<AudioClip> EntryClip(int index) const = 0;  // index within the list
    virtual void Started(const std::shared_ptr<AudioClip>&) {}

    // The timed plays: "Play" after Delay, then every Repeat seconds.
    void ScheduleTimedPlays();
    // Cancels the timed plays (the sound already playing goes on); AudioClipLength = 0.
    void CancelTimedPlays();
};

// Plays clips of a SoundsData table: each entry is an index into the table.
class UISound : public SoundComponent {
public:
    SoundsData soundData;
    std::vector<int> soundIndex;

    using SoundComponent::Play;
    // Adds a schedule without cancelling earlier ones: two calls leave two running.
    void Restart() override;
    void Stop();
    // Stops the clip of entry `index` if an effect player is playing it; outside the list, nothing.
    void Stop(int index);
    void StopAll();  // every effect of the sound manager

protected:
    int EntryCount() const override { return static_cast<int>(soundIndex.size()); }
    std::shared_ptr<AudioClip> EntryClip(int index) const override;
};

// Plays voice lines of a TrSoundsData table in the app's language: each entry is a string id.
class UITrSound : public SoundComponent {
public:
    TrSoundsData soundData;
    std::vector<std::string> soundId;
    std::shared_ptr<AudioClip> currentClip;  // the clip last started

    using SoundComponent::Play;
    // Stop(), then the timed plays anew.
    void Restart() override;
    // Cancels the timed plays and stops the line last started.
    void Stop();
    void StopAll();    // every effect and the music
    void StopAllFx();  // every effect
    void StopMusic();

protected:
    int EntryCount() const override { return static_cast<int>(soundId.size()); }
    std::shared_ptr<AudioClip> EntryClip(int index) const override;
    void Started(const std::shared_ptr<AudioClip>& clip) override { currentClip = clip; }
};

}  // namespace tuvik::SoundManager
