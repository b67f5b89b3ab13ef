#include "objects/Animator.hpp"

VELK_DEFINE_CLASS(Velk::Animator, "Velk::Animator", nullptr);
