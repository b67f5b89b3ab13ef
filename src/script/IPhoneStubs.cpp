/*
 * Gives neutral desktop answers to the handheld orientation calls: the device orientation is
 * always unknown, the viewport orientation is only stored and read back, alerts go to debug
 * output, and the rest do nothing.
 */
#include "script/IPhoneStubs.hpp"

#include "core/Debug.hpp"
#include "core/StringUtils.hpp"

namespace Velk::iPhone
{

namespace
{
int viewportOrientation = voLandscapeLeft;
}

int GetDeviceOrientation()
{
    return doUnknown;
}

void SetStatusBarOrientation(int) {}

void SetViewportOrientation(int orientation)
{
    viewportOrientation = orientation;
}

int GetViewportOrientation()
{
    return viewportOrientation;
}

bool IsPad()
{
    return false;
}

void ShowGenericAlert(const std::string& title, const std::string& text)
{
    DebugPrint(Sprintf("Generic alert: %s, %s\n", title.c_str(), text.c_str()));
}

void ShowActivityIndicator() {}

void HideActivityIndicator() {}

} // namespace Velk::iPhone
