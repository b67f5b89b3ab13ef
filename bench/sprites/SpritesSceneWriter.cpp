// Writes the sprites benchmark's scene as a scene file (a text archive) for
// the VelkBox game in game/: a root Visual of the window's size whose
// timeline loops at frame 80, holding N images of sprite.png with their
// position, rotation and colour key sequences (SpriteScene.hpp).
//
//   sprites_scene N SIZE > sprites.scene
#include "SpriteScene.hpp"

#include <cstdio>
#include <cstdlib>

namespace
{

// Prints one image entry. Its fixed Position is the sprite's first key. Each animator then lists
// Frames, one 0 in Attributes per key, and its Keys, in that order, so all three lists must have
// the same length.
void WriteImage(const SpriteScene::Sprite& sprite, float size)
{
    using namespace SpriteScene;
    std::printf("\t\t\"Velk::Image\" {\n"
                "\t\t\tPosition [ %.5f %.5f ]\n"
                "\t\t\tPivot [ 0.50000 0.50000 ]\n"
                "\t\t\tSize [ %.5f %.5f ]\n"
                "\t\t\tTexturePath \"sprite.png\"\n"
                "\t\t\tAnimators [\n",
                sprite.x[0], sprite.y[0], size, size);
    std::printf("\t\t\t\t\"Velk::TypedAnimator<Velk::Vector2>\" {\n"
                "\t\t\t\t\tProperty \"Position@Velk::Graphic\"\n"
                "\t\t\t\t\tFrames [");
    // With five keys spaced 20 apart, the frames come out as 0 20 40 60 80. The last key repeats
    // the first, so position does not jump when the timeline wraps at 80.
    for (int k = 0; k < POSITION_KEYS; ++k)
        std::printf(" %d", k * KEY_SPACING);
    std::printf(" ]\n\t\t\t\t\tAttributes [");
    for (int k = 0; k < POSITION_KEYS; ++k)
        std::printf(" 0");
    std::printf(" ]\n\t\t\t\t\tKeys [");
    for (int k = 0; k < POSITION_KEYS; ++k)
        std::printf(" [ %.5f %.5f ]", sprite.x[k], sprite.y[k]);
    std::printf(" ]\n\t\t\t\t}\n");
    std::printf("\t\t\t\t\"Velk::TypedAnimator<float>\" {\n"
                "\t\t\t\t\tProperty \"Rotation@Velk::Graphic\"\n"
                "\t\t\t\t\tFrames [ 0 %d ]\n"
                "\t\t\t\t\tAttributes [ 0 0 ]\n"
                "\t\t\t\t\tKeys [ %.5f %.5f ]\n"
                "\t\t\t\t}\n",
                LOOP_FRAMES, sprite.rotation[0], sprite.rotation[1]);
    // Colour is keyed at frames 0, 40 and 80, with the frame-0 colour written again at 80. %08X
    // prints each 0xAARRGGBB value as eight hex digits, keeping leading zeros.
    std::printf("\t\t\t\t\"Velk::TypedAnimator<Velk::Color>\" {\n"
                "\t\t\t\t\tProperty \"Color@Velk::Graphic\"\n"
                "\t\t\t\t\tFrames [ 0 %d %d ]\n"
                "\t\t\t\t\tAttributes [ 0 0 0 ]\n"
                "\t\t\t\t\tKeys [ 0x%08X 0x%08X 0x%08X ]\n"
                "\t\t\t\t}\n",
                LOOP_FRAMES / 2, LOOP_FRAMES, sprite.color[0], sprite.color[1], sprite.color[0]);
    std::printf("\t\t\t]\n\t\t}\n");
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly two arguments are required. atoi and atof return 0 on unreadable text, so a bad N
    // writes a scene with no images.
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: sprites_scene N SIZE > sprites.scene\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const float size = float(std::atof(argv[2]));
    using namespace SpriteScene;
    // The integer size is printed with a ".00000" suffix so that it looks like the %.5f values
    // written for the images.
    std::printf("\"Velk::Visual\" {\n"
                "\tName \"sprites\"\n"
                "\tSize [ %d.00000 %d.00000 ]\n"
                "\tActors [\n",
                WIDTH, HEIGHT);
    // This uses the same seed and the same MakeSprite call order as BuildScene, so image i here
    // matches sprite i there. Any extra Next call in between would shift every sprite after it.
    Random random(SEED);
    for (int i = 0; i < count; ++i)
        WriteImage(MakeSprite(random), size);
    // These are the same two markers BuildScene creates: loop, written with no Frame line, and end
    // at frame 80, which names loop as its other marker.
    std::printf("\t]\n"
                "\tMarkers [\n"
                "\t\t\"Velk::Marker\" {\n"
                "\t\t\tName \"loop\"\n"
                "\t\t}\n"
                "\t\t\"Velk::Marker\" {\n"
                "\t\t\tName \"end\"\n"
                "\t\t\tFrame %d\n"
                "\t\t\tCommand 2\n"
                "\t\t\tOtherMarkerName \"loop\"\n"
                "\t\t}\n"
                "\t]\n"
                "}\n",
                LOOP_FRAMES);
    return 0;
}
