// Pixel tests against reference images. An image is what the renderer's
// CaptureBackBuffer gives (RenderContext::Image: 32-bit ARGB words, rows top
// first). References are PNG files in tests/data/render/; an image matches
// when every channel of every pixel is within the tolerance of the
// reference. On a mismatch the actual image is written beside the test's
// output (the test's working directory) as <name>.actual.png.
//
// With VELK_UPDATE_REFERENCES=1 in the environment a missing reference is
// written from the actual image instead, for a person to inspect.
#pragma once

#include "render/RenderContext.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using Image = RenderContext::Image;

bool ReadPng(const std::string& path, Image& image);
bool WritePng(const std::string& path, const Image& image);

// The 32-bit ARGB word at (x, y).
uint32_t PixelAt(const Image& image, int x, int y);

// Per-channel distance of two ARGB words: the largest channel difference.
int ColorDistance(uint32_t a, uint32_t b);

// Tolerance of reference comparisons, in levels of 255 per channel: room for
// rounding in blending and interpolation, none for a pixel that moved.
constexpr int REFERENCE_TOLERANCE = 3;

testing::AssertionResult MatchesReference(const Image& actual, const std::string& name,
                                          int tolerance = REFERENCE_TOLERANCE);

// gtest's message for a mismatched pixel: "0xAARRGGBB".
std::string FormatColor(uint32_t color);

// EXPECT that the pixel at (x, y) is within `tolerance` of `expected`.
#define EXPECT_PIXEL_NEAR(image, x, y, expected, tolerance)                                        \
    EXPECT_LE(ColorDistance(PixelAt((image), (x), (y)), (expected)), (tolerance))                  \
        << "pixel (" << (x) << ", " << (y) << ") is " << FormatColor(PixelAt((image), (x), (y)))   \
        << ", expected " << FormatColor(expected)
