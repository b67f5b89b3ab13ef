// Reads back a screenshot for the script tests: prints the image's size and
// the colour at each point asked for, as
//   "shot.png: 800x600 at 400,300 #ff2040 at 10,10 #000000"
// Points are fractions of the size ("0.5,0.5" is the centre), so a test
// holds whatever size the window took.
//
//   velk_png_probe FILE X,Y...
#include <png.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: velk_png_probe FILE X,Y...\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1]))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    std::printf("%s: %ux%u", argv[1], image.width, image.height);
    for (int i = 2; i < argc; ++i)
    {
        double fx = 0;
        double fy = 0;
        if (std::sscanf(argv[i], "%lf,%lf", &fx, &fy) != 2 || fx < 0 || fx > 1 || fy < 0 ||
            fy > 1)
        {
            std::fprintf(stderr, "bad point '%s'\n", argv[i]);
            return 2;
        }
        const unsigned x = std::min(image.width - 1, unsigned(fx * image.width));
        const unsigned y = std::min(image.height - 1, unsigned(fy * image.height));
        const png_byte* pixel = &pixels[(size_t(y) * image.width + x) * 3];
        std::printf(" at %u,%u #%02x%02x%02x", x, y, pixel[0], pixel[1], pixel[2]);
    }
    std::printf("\n");
    return 0;
}
