/*
 * Wraps the C math library for the engine and scripts, and adds eight seeded random streams held
 * in a file-local array, a bit-at-a-time CRC-32 that also turns the clock into a seed, and helpers
 * for time, dates and opening files.
 */
#include "core/MathUtils.hpp"

#include "core/Failure.hpp"
#include "core/Platform.hpp"

#include <cmath>
#include <ctime>

namespace Velk
{

double Trunc(double x)
{
    return std::trunc(x);
}

// Rounds halves upward, not away from zero: 2.5 gives 3 but -2.5 gives -2.
double Round(double x)
{
    return std::floor(x + 0.5);
}

double Floor(double x)
{
    return std::floor(x);
}

double Ceil(double x)
{
    return std::ceil(x);
}

// Both operands are truncated before %, so Mod(7.9, 2.5) is 7 % 2 = 1, and any b strictly between
// -1 and 1 panics as zero.
int Mod(double a, double b)
{
    int divisor = static_cast<int>(b);
    if (divisor == 0)
        VELK_PANIC("Velk::Mod(): division by zero");
    return static_cast<int>(a) % divisor;
}

double FMod(double a, double b)
{
    return std::fmod(a, b);
}

double Cos(double x)
{
    return std::cos(x);
}

double Sin(double x)
{
    return std::sin(x);
}

double Tan(double x)
{
    return std::tan(x);
}

double Sqrt(double x)
{
    return std::sqrt(x);
}

double ATan(double x)
{
    return std::atan(x);
}

double ATan(double y, double x)
{
    return std::atan2(y, x);
}

double Pow(double a, double b)
{
    return std::pow(a, b);
}

double RadiansToDegrees(double x)
{
    return x * 57.29577951308232;
}

double DegreesToRadians(double x)
{
    return x * 0.017453292519943295;
}

bool EpsilonEqual(float a, float b, float eps)
{
    return std::fabs(a - b) < eps;
}

bool EpsilonEqual(const Vector2& a, const Vector2& b, float eps)
{
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

float DotProduct(const Vector2& u, const Vector2& v)
{
    return u.x * v.x + u.y * v.y;
}

float CrossProduct(const Vector2& u, const Vector2& v)
{
    return u.x * v.y - u.y * v.x;
}

namespace
{

// Static storage, so every stream starts at zero and all of them draw the same sequence until
// SetRand seeds them.
uint32_t randomStates[8];

unsigned NextRaw(int stream)
{
    uint32_t& state = randomStates[static_cast<unsigned>(stream) % 8];
    state = state * 214013u + 2531011u;
    return state >> 16;
}

} // namespace

unsigned Rand()
{
    return NextRaw(0);
}

unsigned Rand(int n, int stream)
{
    unsigned raw = NextRaw(stream);
    if (n > 65534)
        return raw;
    // The draw above has already advanced the stream, so n <= 0 still uses up a value.
    if (n <= 0)
        return 0;
    // Scales by n/65536 without a division: n = 10 and raw = 65535 give 655350 >> 16 = 9.
    return static_cast<unsigned>((uint64_t(n) * raw) >> 16);
}

void SetRand(uint32_t seed, int stream)
{
    randomStates[static_cast<unsigned>(stream) % 8] = seed;
}

uint32_t Crc32(const void* data, size_t size, uint32_t start)
{
    uint32_t crc = start;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        // 0u - (crc & 1) is all ones only when the low bit is set, so the polynomial is XORed in
        // only then.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t Random()
{
    uint32_t ticks = Platform::GetMsecCount();
    return Crc32(&ticks, sizeof ticks, Platform::GetCurrentThreadId());
}

uint32_t GetMsecCount()
{
    return Platform::GetMsecCount();
}

int GetCurrentPlatform()
{
    return PLATFORM_LINUX;
}

bool ShellExecute(const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        return false;
    return Platform::OpenWithDesktop(path);
}

std::string GetCurrentDateTime(const std::string& format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    // strftime returns 0 when the result and its terminator do not fit in the 128 bytes, and an
    // empty string then comes back.
    size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    return std::string(buffer, length);
}

} // namespace Velk
