// Text: a text actor of a scene (see TextGraphic for what it draws).
#pragma once

#include "text/TextGraphic.hpp"

namespace Velk
{

class Text : public TextGraphic<Text>
{
public:
    static void RegisterMembers(ClassInfo& info);
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Text);
