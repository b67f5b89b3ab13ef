// What a game hears from the application: every frame's update, the window's
// close request, a change of the input devices and the text of a failure
// report. Each does nothing unless overridden (scripts override them through
// Lua__ApplicationListener). A listener that is destroyed while it is set
// takes itself out of the application, so a game may delete it at any time.
#pragma once

#include <string>

namespace Velk
{

class ApplicationListener
{
public:
    virtual ~ApplicationListener();
    virtual void OnUpdate(int timeDelta) { (void)timeDelta; }
    virtual void OnClose() {}
    virtual void OnInputDeviceListChange() {}
    virtual void OnException(std::string report) { (void)report; }
};

} // namespace Velk
