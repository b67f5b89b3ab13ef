// Visual: a plain container of graphics that a control uses as its skin.
// It draws nothing of its own; its children are drawn as any actor's are.
// controlClass names the kind of control the skin was made for.
#pragma once

#include "graphics/Graphic.hpp"

#include <string>

namespace Velk
{

class Visual : public RTTIClass<Visual, Graphic>
{
public:
    Visual();

    // The first direct child that is a Velk::TextPresenter (or derives from
    // it), else null.
    Graphic* FindTextPresenter() const;

    const std::string& GetControlClass() const { return controlClass; }
    void SetControlClass(const std::string& value) { controlClass = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    std::string controlClass;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Visual);
