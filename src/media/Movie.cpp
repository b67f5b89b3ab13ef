/*
 * Registers the Movie's Action, File and Flags properties and their editor metadata, and turns
 * each Action key reached on the timeline into play, pause or stop of a movie texture. The texture
 * is created by Play, held by Pause and destroyed by Stop. Update advances it, and RenderInContext
 * stretches it over the actor's size.
 */
#include "media/Movie.hpp"

#include "media/MovieTexture.hpp"
#include "render/PlatformRenderer.hpp"

VELK_DEFINE_CLASS(Velk::Movie, "Velk::Movie", &Velk::Movie::RegisterMembers);
VELK_DEFINE_CLASS(Velk::MovieActionAnimator, "Velk::TypedAnimator<Velk::Movie::Action>", nullptr);

namespace Velk
{

namespace
{

// Key callback for the Action animator; it is registered on Movie's class info, so the object it
// receives is cast to Movie.
void ActionKey(Object* object, Animator*, int)
{
    static_cast<Movie*>(object)->OnActionKey();
}

} // namespace

void Movie::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Action", &Movie::GetAction, &Movie::SetAction);
    info.DeclareAnimatable("Action", &MovieActionAnimator::GetStaticClassInfo(), &ActionKey);
    info.AddProperty("File", &Movie::GetFile, &Movie::SetFile);
    info.AddProperty("Flags", &Movie::GetFlags, &Movie::SetFlags);
    // The Action values 'Play,Pause,Stop' follow the enum order 0, 1, 2.
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::PathProperty' { Name 'File' Wildcard 'Video files "
                     "(*.ogv)|*.ogv' }\t\t"
                     "'Metadata::BitMaskProperty' { Name 'Flags' BitNames 'Looped' }\t\t"
                     "'Metadata::EnumProperty' { Name 'Action' Group 1 Values 'Play,Pause,Stop' "
                     "}\t]}");
}

Movie::Movie() = default;

Movie::~Movie() = default;

void Movie::OnActionKey()
{
    switch (action)
    {
    case PLAY:
    {
        const std::string path = GetCompletePath(file);
        // A texture already open on the same path is kept, so Play after Pause goes on from the
        // held frame; another file replaces it.
        if (!movieTexture || movieTexture->GetFileName() != path)
        {
            movieTexture.reset();
            // Create returns a texture even when opening fails; an invalid one is dropped here so
            // that Pause, Update and rendering see null.
            movieTexture = MovieTexture::Create(path, (flags & LOOPED) != 0);
            if (!movieTexture->IsValid())
                movieTexture.reset();
        }
        if (movieTexture)
            movieTexture->Resume();
        break;
    }
    case PAUSE:
        if (movieTexture)
            movieTexture->Pause();
        break;
    case STOP:
        // Destroying the texture ends playback; the next Play reopens the file from its first
        // frame.
        movieTexture.reset();
        break;
    }
}

void Movie::Update(int timeDelta)
{
    Graphic::Update(timeDelta);
    if (movieTexture && Graphic::IsPresented())
        movieTexture->Update(timeDelta);
}

void Movie::RenderInContext(const RenderContext& context)
{
    if (!IsPresented() || !movieTexture || maskedByEffect || !gRenderer)
        return;
    PlatformRenderer& renderer = *gRenderer;
    renderer.PushRenderContext(context);
    // The whole texture (coordinates 0 to 1) is stretched over the actor's size, tinted by context
    // colour times actor colour; a silhouette blend draws it in flat colour.
    renderer.DrawTexturedRect2d(
        movieTexture.get(), Vector2(0.0f, 0.0f), GetSize(), Vector2(0.0f, 0.0f),
        Vector2(1.0f, 1.0f), 0.0f, Vector2(1.0f, 1.0f), context.color * GetColor(),
        context.blendMode == BLEND_SILHOUETTE ? COMBINE_FLAT_COLOR : COMBINE_NORMAL);
    renderer.PopRenderContext();
}

Vector2 Movie::GetDefaultSize()
{
    const std::string path = GetCompletePath(file);
    if (!path.empty())
    {
        // The probe is not looped and is destroyed on return.
        std::unique_ptr<MovieTexture> probe = MovieTexture::Create(path, false);
        if (probe->IsValid())
            return Vector2(static_cast<float>(probe->GetWidth()),
                           static_cast<float>(probe->GetHeight()));
    }
    return Graphic::GetDefaultSize();
}

} // namespace Velk
