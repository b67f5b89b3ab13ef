// The named parts of an input device: buttons (pressed or not) and axes (a
// value inside a range). Each keeps its value from before the last change,
// so that a frame can tell what moved.
#pragma once

#include <string>

namespace Velk
{

class InputComponent
{
public:
    explicit InputComponent(const std::string& name) : name(name) {}
    virtual ~InputComponent() = default;

    const std::string& GetId() const { return name; }

    std::string name;
};

class InputButton : public InputComponent
{
public:
    explicit InputButton(const std::string& name) : InputComponent(name) {}

    void Change(bool value)
    {
        prevPressed = pressed;
        pressed = value;
    }

    bool pressed = false;
    bool prevPressed = false;
};

class InputAxis : public InputComponent
{
public:
    InputAxis(const std::string& name, float value, float rangeMin, float rangeMax)
        : InputComponent(name), value(value), prevValue(value), rangeMin(rangeMin),
          rangeMax(rangeMax)
    {
    }

    void Change(float newValue)
    {
        prevValue = value;
        value = newValue;
    }
    float GetDelta() const { return value - prevValue; }

    float value;
    float prevValue;
    float rangeMin;
    float rangeMax;
};

} // namespace Velk
