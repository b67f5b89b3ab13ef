// Movie: a graphic that shows a Theora movie through a movie texture. It is
// started, paused and stopped only by keys of its "Action" property on the
// parent's timeline: when playback reaches such a key, the key's value is
// applied and the action carried out (setting Action by script or archive
// only stores it). Play opens the file (or goes on with the one already
// open), Pause holds it, Stop closes it. A hidden movie neither advances nor
// draws; its children are not drawn.
#pragma once

#include "graphics/Graphic.hpp"
#include "scene/TypedAnimator.hpp"

#include <memory>
#include <string>

namespace Velk
{

class MovieTexture;

class Movie : public AnimableClass<Movie, Graphic>
{
public:
    enum Action
    {
        PLAY = 0,
        PAUSE = 1,
        STOP = 2,
    };
    // Flags.
    enum
    {
        LOOPED = 1,
    };

    Movie();
    ~Movie() override;

    // Graphic's update; then the movie advances while the movie itself is
    // shown (its ancestors' visibility does not matter).
    void Update(int timeDelta) override;
    void RenderInContext(const RenderContext& context) override;
    // The movie's frame size, opening the file each time; else Graphic's.
    Vector2 GetDefaultSize() override;

    unsigned GetFlags() const { return flags; }
    void SetFlags(unsigned value) { flags = value; }
    const std::string& GetFile() const { return file; }
    void SetFile(const std::string& value) { file = value; }
    Action GetAction() const { return action; }
    void SetAction(Action value) { action = value; }
    MovieTexture* GetMovieTexture() const { return movieTexture.get(); }

    // What an Action key does, by the current action.
    void OnActionKey();

    static void RegisterMembers(ClassInfo& info);

private:
    unsigned flags = 0;
    std::string file;
    Action action = PLAY;
    std::unique_ptr<MovieTexture> movieTexture;
};

using MovieActionAnimator = TypedAnimator<Movie::Action>;

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Movie);
VELK_DECLARE_CLASS(Velk::MovieActionAnimator);
