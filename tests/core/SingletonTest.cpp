/*
 * Checks Velk::SubSystemSingleton. The first GetInstance builds the instance and later calls
 * return it unchanged. A second template argument names the class actually built behind the
 * interface type. Calling GetInstance while the instance is still being built, or after exit has
 * destroyed it, raises an Assertion. Each tested class has a protected constructor and its own
 * alias, so no two tests share an instance. The use-after-destruction case runs in a gtest
 * death-test child, so the exit it forces never reaches this process.
 */
#include "core/CoreUtils.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace SingletonTests
{

// Counts its constructions in a static, so a test can see that GetInstance built it only once.
class Counter
{
public:
    virtual ~Counter() = default;
    static int constructions;

protected:
    Counter() { ++constructions; }
};
int Counter::constructions = 0;
using CounterSingleton = Velk::SubSystemSingleton<Counter>;

// Reaches for itself while being built.
class SelfReferencing
{
public:
    virtual ~SelfReferencing() = default;

protected:
    SelfReferencing();
};
using SelfReferencingSingleton = Velk::SubSystemSingleton<SelfReferencing>;
SelfReferencing::SelfReferencing()
{
    // This call comes before the outer GetInstance has finished building, which is the re-entry
    // the singleton must detect.
    SelfReferencingSingleton::GetInstance();
}

// An interface and the class actually built.
class Service
{
public:
    virtual ~Service() = default;
    virtual int Answer() const = 0;
};
class ServiceImpl : public Service
{
public:
    int Answer() const override { return 42; }

protected:
    ServiceImpl() = default;
};
using ServiceSingleton = Velk::SubSystemSingleton<Service, ServiceImpl>;

class LateUse
{
public:
    virtual ~LateUse() = default;

protected:
    LateUse() = default;
};
using LateUseSingleton = Velk::SubSystemSingleton<LateUse>;

TEST(Singleton, CreatedOnceOnFirstUse)
{
    // False before the first GetInstance shows that creation is lazy; this holds only because no
    // other test uses CounterSingleton.
    EXPECT_FALSE(CounterSingleton::IsAlive());
    Counter* first = CounterSingleton::GetInstance();
    EXPECT_EQ(CounterSingleton::GetInstance(), first);
    EXPECT_EQ(Counter::constructions, 1);
    EXPECT_TRUE(CounterSingleton::IsAlive());
}

TEST(Singleton, BuildsTheImplementationBehindTheInterface)
{
    EXPECT_EQ(ServiceSingleton::GetInstance()->Answer(), 42);
}

TEST(Singleton, UseDuringConstructionIsAnAssertion)
{
    CaptureStderr();
    try
    {
        SelfReferencingSingleton::GetInstance();
        // Reaching this line means GetInstance returned instead of throwing.
        FAIL();
    }
    catch (const Velk::Exception::Assertion& assertion)
    {
        EXPECT_NE(std::string(assertion.what())
                      .find("Trying to access SingletonTests::SelfReferencing singleton during its "
                            "construction"),
                  std::string::npos)
            << assertion.what();
    }
    // Ends the capture so whatever the assertion printed stays out of the test output.
    GetCapturedStderr();
}

// Runs as an atexit handler. Exit code 3 means the Assertion was caught and its text sent to
// stderr for EXPECT_EXIT to match; 4 means GetInstance returned normally. _exit stops any later
// handlers from running.
void UseAfterExit()
{
    try
    {
        LateUseSingleton::GetInstance();
    }
    catch (const Velk::Exception::Assertion& assertion)
    {
        std::fputs(assertion.what(), stderr);
        std::fflush(stderr);
        ::_exit(3);
    }
    ::_exit(4);
}

TEST(SingletonDeathTest, UseAfterDestructionIsAnAssertion)
{
    EXPECT_EXIT(
        {
            // Registered before the singleton exists, so it runs after its destruction.
            std::atexit(&UseAfterExit);
            LateUseSingleton::GetInstance();
            std::exit(0);
        },
        testing::ExitedWithCode(3),
        "Trying to access SingletonTests::LateUse singleton but it was already destructed");
}

} // namespace SingletonTests
