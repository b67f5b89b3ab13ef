// An engine thread whose body is a function given by the test; its
// destructor asks the body to stop and waits for it, so a test that fails
// half-way leaves no thread behind.
#pragma once

#include "core/Platform.hpp"
#include "core/Thread.hpp"

#include <atomic>

#include <functional>
#include <utility>

namespace Velk::Testing
{

class FunctionThread : public Thread
{
public:
    explicit FunctionThread(std::function<uint32_t(FunctionThread&)> body = {})
        : body(std::move(body))
    {
    }
    ~FunctionThread() override
    {
        if (IsCreated() && GetThreadId() != Platform::GetCurrentThreadId())
            Terminate();
    }

    uint32_t Run() override { return body ? body(*this) : 0; }

    std::function<uint32_t(FunctionThread&)> body;
    std::function<void()> onExit;

protected:
    void OnExit() override
    {
        if (onExit)
            onExit();
    }
};

// Blocks the threads that wait on it until it is opened.
class Gate
{
public:
    void Open() { open.store(true, std::memory_order_release); }
    // For a body: waits until open or until its thread is asked to stop.
    void Pass(Thread& thread)
    {
        while (!open.load(std::memory_order_acquire) && !thread.WaitForTerminateRequest(1))
        {
        }
    }

private:
    std::atomic<bool> open{false};
};

} // namespace Velk::Testing
