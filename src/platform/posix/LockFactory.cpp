// The engine creates its locks here, without naming the platform classes.
#include "platform/posix/CriticalSection.hpp"
#include "platform/posix/FastMutex.hpp"
#include "platform/posix/Mutex.hpp"

namespace Velk
{

std::unique_ptr<Mutex> Mutex::Create(const char* name)
{
    return std::make_unique<Posix::Mutex>(name);
}

std::unique_ptr<Mutex> Mutex::CreateFast()
{
    return std::make_unique<Posix::FastMutex>();
}

std::unique_ptr<CriticalSection> CriticalSection::Create()
{
    return std::make_unique<Posix::CriticalSection>();
}

} // namespace Velk
