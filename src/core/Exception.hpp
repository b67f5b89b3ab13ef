// The engine's exception family. Panics and assertions throw these when no
// fatal hook ends the process first; the memory manager throws `Memory`.
// Every class derives from std::exception so one handler catches them all.
#pragma once

#include <exception>
#include <string>

namespace Velk::Exception
{

// Selects the constructor that keeps the caller's text without copying it.
struct NoCopy
{
};

class Generic : public std::exception
{
public:
    explicit Generic(const char* text);
    Generic(const char* text, NoCopy);
    explicit Generic(const std::string& text);
    Generic(const Generic& other);
    Generic& operator=(const Generic& other);
    ~Generic() override;

    const char* what() const noexcept override;

private:
    void CopyText(const char* text);
    void ReleaseText();

    char* text = nullptr;
    bool ownsText = false;
};

class LogicError : public Generic
{
public:
    using Generic::Generic;
};

class Assertion : public LogicError
{
public:
    using LogicError::LogicError;
};

class RuntimeError : public Generic
{
public:
    using Generic::Generic;
};

class Panic : public RuntimeError
{
public:
    using RuntimeError::RuntimeError;
};

class Memory : public RuntimeError
{
public:
    using RuntimeError::RuntimeError;
};

} // namespace Velk::Exception
