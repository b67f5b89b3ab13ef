// Helpers of the movie tests: the movie fixtures (tests/data/movies) and
// frames decoded from them.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Velk::Testing
{

inline std::string MovieDataPath(const std::string& relative = "")
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/movies/" + relative;
}

inline std::vector<char> ReadMovieFile(const std::string& relative)
{
    std::ifstream in(MovieDataPath(relative), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace Velk::Testing
