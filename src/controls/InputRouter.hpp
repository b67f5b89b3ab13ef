// The input router: hands each frame's input events to the controls under
// the root scene, and keeps the focus (one control) and each player's
// hovered control.
//
// For every event (and every update) it collects the controls afresh: the
// root's subtree in collection order, each control after its own nested
// controls, skipping whatever is not a control, not visible or transparent
// (with its subtree); front-most siblings come first. The reachable part of
// the list ends with the first modal control. An event then
//  1. moves the focus: a virtual NEXT or PREVIOUS cycles it through the
//     reachable controls, a virtual BUTTON_A down gives it to the control
//     under the player's pointer, and a pointer move changes the player's
//     hovered control (moving the focus with it while hoverMovesFocus);
//  2. goes to the focused control (DoFocusedInput);
//  3. goes to every control that wants input: DoModalInput up to and
//     including the first modal one, DoOtherInput to all.
// While lockTime (milliseconds, counted down by Update) is positive, whole
// frames of events are dropped: a button holds input while it plays its
// press.
//
// The router holds no references: a control's destructor clears every
// pointer to it here, without notifications. The application owns one,
// which is the current router that controls reach.
#pragma once

#include "core/Vector2.hpp"

#include <vector>

namespace Velk
{

class Actor;
class Control;
class InputSystem;
struct InputEvent;

class InputRouter
{
public:
    static constexpr int maxPlayers = 4;

    // Becomes the current router.
    InputRouter();
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // The router controls ask for focus and hover; null when there is none.
    static InputRouter* GetCurrent();

    // The root whose subtree gets the events (the main loop sets it before
    // every dispatch).
    void SetRoot(Actor* value) { root = value; }
    Actor* GetRoot() const { return root; }

    // Counts the lock down; drops a focus that can no longer have it.
    void Update(int timeDelta);
    // Routes the input system's events of the frame, in order (none while
    // locked).
    void Dispatch(const InputSystem& input);
    // Routes one event; the players' pointers are read from the input
    // system of the last dispatch (or SetInputSystem).
    void Route(const InputEvent& event);

    // Gives the focus to the control (refused when it does not want it);
    // null takes the focus away. The control losing it hears OnKillFocus,
    // the one gaining it OnSetFocus.
    void SetFocus(Control* control);
    Control* GetFocus() const { return focus; }
    // Null for an index outside 0..3.
    Control* GetHovered(int playerIndex) const;

    bool GetHoverMovesFocus() const { return hoverMovesFocus; }
    void SetHoverMovesFocus(bool value) { hoverMovesFocus = value; }
    int GetLockTime() const { return lockTime; }
    void SetLockTime(int milliseconds) { lockTime = milliseconds; }

    void SetInputSystem(const InputSystem* value) { input = value; }
    // The player's pointer, from the input system's virtual device; (0, 0)
    // without one.
    Vector2 GetCursorPos(int playerIndex) const;

    // The controls as routing sees them (front-most first, nested controls
    // before their parents), and how many of them, from the front, are
    // reachable: up to and including the first modal one.
    std::vector<Control*> Collect(int* reachableCount = nullptr) const;

    // The control is going away: no pointer here may keep it.
    void Forget(Control* control);

private:
    void Collect(Actor* actor, std::vector<Control*>& list) const;
    // Refreshes `controls` and `reachable`.
    void CollectForRouting();
    // In the current list: the reachable control that wants the focus and
    // is hit at the point.
    Control* FindControlAt(const Vector2& point);
    // Among the reachable controls that want the focus, the one with the
    // largest focus serial (plus one for defaultFocus), the front-most on
    // ties.
    Control* FindDefaultFocus();
    // The control after (or before) `from` among the reachable controls
    // that want the focus, cycling (`from` itself after a full turn). From
    // outside that part of the list, forwards starts at the front and
    // backwards at its end. Null when none wants the focus.
    Control* FindNextFocus(Control* from, bool forward);

    Actor* root = nullptr;
    Control* hovered[maxPlayers] = {nullptr, nullptr, nullptr, nullptr};
    Control* focus = nullptr;
    bool hoverMovesFocus = true;
    int lockTime = 0;
    // Taken by each control that gains the focus, then counted up.
    int focusCounter = 0;
    const InputSystem* input = nullptr;
    // The list the current event is routed through; a control deleted
    // meanwhile is replaced by null.
    std::vector<Control*> controls;
    int reachable = 0;
};

} // namespace Velk
