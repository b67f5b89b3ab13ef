#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::FloatAnimator, "Velk::TypedAnimator<float>", nullptr);
VELK_DEFINE_CLASS(Velk::Vector2Animator, "Velk::TypedAnimator<Velk::Vector2>", nullptr);
VELK_DEFINE_CLASS(Velk::ColorAnimator, "Velk::TypedAnimator<Velk::Color>", nullptr);
VELK_DEFINE_CLASS(Velk::BoolAnimator, "Velk::TypedAnimator<bool>", nullptr);
VELK_DEFINE_CLASS(Velk::UIntAnimator, "Velk::TypedAnimator<unsigned int>", nullptr);
VELK_DEFINE_CLASS(
    Velk::StringAnimator,
    "Velk::TypedAnimator<std::basic_string<char,std::char_traits<char>,std::allocator<char>>>",
    nullptr);
VELK_DEFINE_CLASS(Velk::RandomPairAnimator, "Velk::TypedAnimator<Velk::RandomPair>", nullptr);
VELK_DEFINE_CLASS(Velk::BlendModeAnimator, "Velk::TypedAnimator<Velk::BlendMode>", nullptr);
VELK_DEFINE_CLASS(Velk::EmitterShapeAnimator, "Velk::TypedAnimator<Velk::EmitterShape>", nullptr);
VELK_DEFINE_CLASS(Velk::EmissionTypeAnimator, "Velk::TypedAnimator<Velk::EmissionType>", nullptr);
VELK_DEFINE_CLASS(Velk::HAlignAnimator, "Velk::TypedAnimator<HorizontalAlignment>", nullptr);
VELK_DEFINE_CLASS(Velk::VAlignAnimator, "Velk::TypedAnimator<VerticalAlignment>", nullptr);
VELK_DEFINE_CLASS(Velk::SoundGroupAnimator, "Velk::TypedAnimator<Velk::SoundGroupType>", nullptr);

// Nothing calls into this file: its classes register themselves. The scene
// library's users are linked with this symbol marked undefined, which keeps
// the file in every program (see src/scene/CMakeLists.txt), so that scene
// files naming any of these animators read.
extern "C" const int velk_scene_animator_classes = 13;
