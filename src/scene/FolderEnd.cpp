/*
 * Registers FolderEnd by name, with no member registration function.
 */
#include "scene/FolderEnd.hpp"

VELK_DEFINE_CLASS(Velk::FolderEnd, "Velk::FolderEnd", nullptr);
