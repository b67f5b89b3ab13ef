// Button: a skinned control that is clicked by OK, or by BUTTON_A while the
// pointer of the same player hovers it. A click plays the skin's "Press"
// animation and holds all input back for as long as it runs (the frames
// from "Press" to the stop or destroy marker after it); when the skin has
// stopped, the parent scene hears OnButtonClick. The skin's text presenter
// shows the button's text.
#pragma once

#include "controls/Control.hpp"

#include <string>

namespace Velk
{

class Button : public AnimableClass<Button, SkinnedControl>
{
public:
    Button();

    // Shows the text; SkinnedControl's update; then, once the press has
    // played, reports the click and shows the button's state again.
    void Update(int timeDelta) override;
    void DoFocusedInput(const InputEvent& event) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void UpdateSkinState() override;
    // The parent, when it is a scene, hears OnButtonClick.
    virtual void NotifyChange();

    // Milliseconds the press animation of the skin runs: from the "Press"
    // marker to the next marker when that one stops or destroys, else 0.
    int CalcPressTime();

    const std::string& GetText() const { return text; }
    void SetText(const std::string& value) { text = value; }
    // The player whose input clicked the button last; -1 before any click.
    int GetPlayerIndex() const { return clickPlayer; }
    bool GetPendingClick() const { return pendingClick; }

    static void RegisterMembers(ClassInfo& info);

private:
    std::string text;
    bool pendingClick = false;
    int clickPlayer = -1;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Button);
