// Number helpers and the engine's random streams, shared by the engine and
// the scripts.
#pragma once

#include "core/Vector2.hpp"

#include <cstdint>
#include <string>

namespace Velk
{

enum PlatformKind
{
    PLATFORM_WIN32 = 1,
    PLATFORM_MACOSX = 2,
    PLATFORM_LINUX = 3,
    PLATFORM_WII = 4,
    PLATFORM_XBOX360 = 5,
    PLATFORM_PS3 = 6,
    PLATFORM_PSP = 7,
    PLATFORM_IPHONE = 8,
};

double Trunc(double x);
double Round(double x);
double Floor(double x);
double Ceil(double x);
// Both truncated to integers; the remainder takes the sign of a. b == 0 panics.
int Mod(double a, double b);
double FMod(double a, double b);
double Cos(double x);
double Sin(double x);
double Tan(double x);
double Sqrt(double x);
double ATan(double x);
double ATan(double y, double x);
double Pow(double a, double b);
double RadiansToDegrees(double x);
double DegreesToRadians(double x);

// |a - b| in single precision below eps.
bool EpsilonEqual(float a, float b, float eps = 0.001f);
bool EpsilonEqual(const Vector2& a, const Vector2& b, float eps = 0.001f);
float DotProduct(const Vector2& u, const Vector2& v);
float CrossProduct(const Vector2& u, const Vector2& v);

// Eight independent linear congruential streams; the stream index is taken
// modulo 8. Rand() draws 0..65535 from stream 0; Rand(n, stream) scales the
// raw value to 0..n-1 for 0 < n <= 65534.
unsigned Rand();
unsigned Rand(int n, int stream);
void SetRand(uint32_t seed, int stream);
// A seed that differs between runs and threads.
uint32_t Random();

uint32_t GetMsecCount();
int GetCurrentPlatform();
// The local date and time in strftime form, at most 127 characters.
std::string GetCurrentDateTime(const std::string& format);

// Opens path with the program the desktop associates with it, like a double
// click would; false when that cannot be started. A path holding a NUL byte
// is refused.
bool ShellExecute(const std::string& path);

uint32_t Crc32(const void* data, size_t size, uint32_t start = 0xFFFFFFFF);

} // namespace Velk
