// Device-orientation functions that scripts written for handheld builds
// call; on the desktop they answer with neutral values.
#pragma once

#include <string>

namespace Velk::iPhone
{

enum DeviceOrientation
{
    doUnknown = 0,
    doPortrait = 1,
    doPortraitUpsideDown = 2,
    doLandscapeLeft = 3,
    doLandscapeRight = 4,
    doFaceUp = 5,
    doFaceDown = 6,
};

enum ViewportOrientation
{
    voLandscapeLeft = 0,
    voLandscapeRight = 1,
    voPortrait = 2,
    voPortraitUpsideDown = 3,
};

int GetDeviceOrientation();
void SetStatusBarOrientation(int orientation);
void SetViewportOrientation(int orientation);
int GetViewportOrientation();
bool IsPad();
void ShowGenericAlert(const std::string& title, const std::string& text);
void ShowActivityIndicator();
void HideActivityIndicator();

} // namespace Velk::iPhone
