// Helpers of the animation tests: objects through the real text archive,
// and the message of a failure report.
#pragma once

#include "core/Exception.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/OTextArchive.hpp"
#include "objects/Object.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Velk::Testing
{

inline std::string WriteText(Object& object)
{
    MemoryStream stream;
    OTextArchive archive(stream);
    object.WriteToArchive(archive);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

inline std::unique_ptr<Object> ReadText(const std::string& text)
{
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    ITextArchive archive(stream, "test.txt");
    return std::unique_ptr<Object>(ReadObjectFromArchive(archive));
}

template <class T>
std::unique_ptr<T> ReadTextAs(const std::string& text)
{
    std::unique_ptr<Object> object = ReadText(text);
    T* typed = dynamic_cast<T*>(object.get());
    EXPECT_NE(typed, nullptr) << text;
    if (!typed)
        return nullptr;
    object.release();
    return std::unique_ptr<T>(typed);
}

// The message of the report that `action` raises (what follows the report's
// first line), "no failure" when it raises none.
template <class Failure, class Action>
std::string FailureMessage(Action action)
{
    testing::internal::CaptureStderr();
    std::string report = "no failure";
    try
    {
        action();
    }
    catch (const Failure& failure)
    {
        report = failure.what();
    }
    testing::internal::GetCapturedStderr();
    const size_t lineBreak = report.find(":\n  ");
    return lineBreak == std::string::npos ? report : report.substr(lineBreak + 4);
}

// A failure of this kind, with or without a message.
template <class Failure, class Action>
bool Fails(Action action)
{
    return FailureMessage<Failure>(action) != "no failure";
}

} // namespace Velk::Testing
