/*
 * Routes input events to the controls under the root, keeping focus and hover consistent with a
 * freshly collected list. Collect walks the root's subtree depth-first, appending each control
 * after its nested controls, and finds where the reachable part ends. CollectForRouting stores
 * that result in controls and reachable before each routed event and each Update. Route moves
 * focus and hover, then hands the event to the focus and to every control that wants input. Update
 * counts the lock down and drops a focus that has left the reachable part. Forget replaces a going
 * control with null in controls, so a control deleted by a script mid-event leaves no live pointer
 * here.
 */
#include "controls/InputRouter.hpp"

#include "controls/Control.hpp"
#include "input/InputSystem.hpp"

#include <algorithm>

namespace Velk
{

namespace
{

// Holds the router constructed most recently. A destructor clears it only while its own router is
// still the current one, so a newer router stays current.
InputRouter* currentRouter = nullptr;

bool IsPlayer(int index)
{
    // Player indices run from 0 to maxPlayers - 1, that is 0..3.
    return index >= 0 && index < InputRouter::maxPlayers;
}

} // namespace

InputRouter::InputRouter()
{
    currentRouter = this;
}

InputRouter::~InputRouter()
{
    if (currentRouter == this)
        currentRouter = nullptr;
}

InputRouter* InputRouter::GetCurrent()
{
    return currentRouter;
}

Control* InputRouter::GetHovered(int playerIndex) const
{
    return IsPlayer(playerIndex) ? hovered[playerIndex] : nullptr;
}

Vector2 InputRouter::GetCursorPos(int playerIndex) const
{
    // Before any dispatch or SetInputSystem, or for a player without a virtual device, the pointer
    // reads (0, 0).
    if (!input || !IsPlayer(playerIndex) || !input->HasVirtualDevice(playerIndex))
        return Vector2(0.0f, 0.0f);
    return input->GetVirtualDevice(playerIndex)->GetCursorPos();
}

void InputRouter::Collect(Actor* actor, std::vector<Control*>& list) const
{
    Control* control = dynamic_cast<Control*>(actor);
    // An invisible or transparent control is skipped with its whole subtree. A non-control actor
    // also ends the walk, so controls nested under it are not collected.
    if (!control || !control->GetVisible() || control->GetTransparent())
        return;
    for (int i = 0; i < control->actors.GetCount(); ++i)
        if (Actor* child = control->actors.GetItem(i))
            Collect(child, list);
    // Pushing after the children puts nested controls before their parent.
    list.push_back(control);
}

std::vector<Control*> InputRouter::Collect(int* reachableCount) const
{
    std::vector<Control*> list;
    // The root itself is never collected, only the subtrees of its children.
    if (root)
        for (int i = 0; i < root->actors.GetCount(); ++i)
            if (Actor* child = root->actors.GetItem(i))
                Collect(child, list);
    if (reachableCount)
    {
        // Example: five controls whose first modal one sits at index 2 give a reachable count of
        // 3; with no modal control, all 5 are reachable.
        auto modal = std::find_if(list.begin(), list.end(),
                                  [](const Control* control) { return control->GetModal(); });
        *reachableCount = int(modal == list.end() ? list.size() : modal - list.begin() + 1);
    }
    return list;
}

void InputRouter::CollectForRouting()
{
    controls = Collect(&reachable);
}

void InputRouter::SetFocus(Control* control)
{
    // A control that does not want the focus is refused, and the current focus stays; null passes
    // this check.
    if (control && (control == focus || !control->WantFocus()))
        return;
    if (control == focus)
        return;
    // The old focus hears OnKillFocus while it is still the focus, before the new one is stored.
    if (focus)
        focus->OnKillFocus();
    focus = control;
    if (control)
    {
        // Each gain takes a larger serial, so FindDefaultFocus can prefer the control focused most
        // recently.
        control->focusSerial = focusCounter++;
        control->OnSetFocus();
    }
}

void InputRouter::Update(int timeDelta)
{
    // The lock may go below zero; only a positive value blocks dispatch.
    if (lockTime > 0)
        lockTime -= timeDelta;
    CollectForRouting();
    if (!focus)
        return;
    const auto end = controls.begin() + reachable;
    // The focus is kept only while it sits in the reachable part and still wants the focus. When a
    // modal control appears in front of it, the focus is dropped.
    if (std::find(controls.begin(), end, focus) != end && focus->WantFocus())
        return;
    Control* lost = focus;
    // OnKillFocus may run scripts that set a new focus; the pointer is cleared only when it still
    // names the lost control.
    lost->OnKillFocus();
    if (focus == lost)
        focus = nullptr;
}

void InputRouter::Dispatch(const InputSystem& system)
{
    // Stored before the lock check, so GetCursorPos reads this frame's input system even while
    // events are dropped.
    input = &system;
    if (lockTime > 0)
        return;
    // Indexed: the list stays put while scripts run, but is read afresh.
    for (int i = 0; i < system.GetEventCount(); ++i)
        Route(*system.GetEvent(i));
}

Control* InputRouter::FindControlAt(const Vector2& point)
{
    // The list runs front-most first, so the first reachable hit wins over controls behind it.
    for (int i = 0; i < reachable; ++i)
        if (Control* control = controls[i];
            control && control->WantFocus() && control->HitTest(point))
            return control;
    return nullptr;
}

Control* InputRouter::FindDefaultFocus()
{
    Control* best = nullptr;
    int bestScore = 0;
    for (int i = 0; i < reachable; ++i)
    {
        Control* control = controls[i];
        if (!control || !control->WantFocus())
            continue;
        // Example: a control with serial 3 scores 3, and a defaultFocus control with serial 2 also
        // scores 3; the strict comparison keeps the earlier, front-most one. Before any focus
        // change all serials are 0, so the first defaultFocus control that wants the focus wins.
        const int score = (control->GetDefaultFocus() ? 1 : 0) + control->GetFocusSerial();
        // !best accepts the first candidate even when its score is 0.
        if (!best || score > bestScore)
        {
            best = control;
            bestScore = score;
        }
    }
    return best;
}

Control* InputRouter::FindNextFocus(Control* from, bool forward)
{
    const int count = reachable;
    if (count == 0)
        return nullptr;
    const auto found = std::find(controls.begin(), controls.end(), from);
    // When from is absent, start sits just before the front (forward) or just past the end
    // (backward), so the first step lands on index 0 or count - 1.
    int start = int(found - controls.begin());
    if (found == controls.end())
        start = forward ? -1 : count;
    for (int i = 1; i <= count; ++i)
    {
        // Adding count before the second modulo keeps backward steps non-negative: with count 3
        // and start 0, one step back gives (-1 % 3 + 3) % 3 = 2. The last step, i == count,
        // returns to from itself.
        const int index = ((forward ? start + i : start - i) % count + count) % count;
        if (Control* control = controls[index]; control && control->WantFocus())
            return control;
    }
    return nullptr;
}

void InputRouter::Route(const InputEvent& event)
{
    CollectForRouting();
    // A hovered control that left the list, by being hidden, made transparent or removed, stops
    // being hovered before this event is handled.
    for (Control*& player : hovered)
        if (player && std::find(controls.begin(), controls.end(), player) == controls.end())
            player = nullptr;

    const int player = event.deviceIndex;
    const bool next = event.IsVirtualButtonDownOrRepeat("NEXT");
    if (next || event.IsVirtualButtonDownOrRepeat("PREVIOUS"))
    {
        // With no focus, NEXT and PREVIOUS both pick the default focus rather than stepping.
        SetFocus(focus ? FindNextFocus(focus, next) : FindDefaultFocus());
    }
    else if (event.IsVirtualButtonDown("BUTTON_A"))
    {
        // The press focuses the reachable control under the player's pointer; a miss leaves the
        // focus unchanged.
        if (IsPlayer(player))
            if (Control* hit = FindControlAt(GetCursorPos(player)))
                SetFocus(hit);
    }
    else if (event.IsVirtualAnyOf2AxesChange("X", "Y") && IsPlayer(player))
    {
        Control* hit = FindControlAt(GetCursorPos(player));
        // Only a change of hovered control acts, so a pointer moving within one control does not
        // refocus it repeatedly. Moving onto nothing while hoverMovesFocus is set clears the
        // focus.
        if (hit != hovered[player])
        {
            if (hoverMovesFocus)
                SetFocus(hit);
            // Focus callbacks run scripts, which may have deleted it.
            if (!hit || std::find(controls.begin(), controls.end(), hit) != controls.end())
                hovered[player] = hit;
        }
    }

    // The focused control's own WantInput still gates it, so a disabled focus hears nothing.
    if (focus && focus->WantInput())
        focus->DoFocusedInput(event);

    bool modalPassed = false;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        Control* control = controls[i];
        if (!control || !control->WantInput())
            continue;
        // Read before the calls: a handler may delete the control, after which only its entry in
        // controls, nulled by Forget, may be read.
        const bool modal = control->GetModal();
        // The whole list is walked, so controls behind the first modal one still get DoOtherInput,
        // while DoModalInput stops after that modal control.
        if (!modalPassed)
            control->DoModalInput(event);
        // Rechecks the list entry, not the pointer: if DoModalInput deleted the control, Forget
        // has nulled its entry and DoOtherInput is skipped.
        if (controls[i])
            control->DoOtherInput(event);
        if (modal)
            modalPassed = true;
    }
}

void InputRouter::Forget(Control* control)
{
    if (focus == control)
        focus = nullptr;
    for (Control*& player : hovered)
        if (player == control)
            player = nullptr;
    if (root == control)
        root = nullptr;
    // Entries become null rather than being erased, so the indices used by the loop in Route stay
    // valid.
    std::replace(controls.begin(), controls.end(), control, static_cast<Control*>(nullptr));
}

} // namespace Velk
