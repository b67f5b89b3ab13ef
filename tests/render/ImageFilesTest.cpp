// Image files as the texture manager meets them: the kind by extension, the
// file a texture key names (through the bundle system, on real files), whole
// files and streams, and the folder of malformed images that must each end
// in the engine's report.
#include "ImageTestSupport.hpp"
#include "ReportSupport.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileTestSupport.hpp"
#include "files/MemoryStream.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace
{

using namespace Velk;
using namespace Velk::Testing;
using testing::HasSubstr;

// Only the last extension counts and case is ignored, so "Button.PNG" is PNG but "x.png.bak" and
// "x.pngx" are not. A dot in a folder name ("a/b.c") plays no part, a bare "png" with no dot is
// unknown, and jpeg is not a kind these loaders name.
TEST(ImageFiles, KindComesFromTheWholeExtensionInAnyCase)
{
    const std::pair<const char*, int> cases[] = {
        {"button.png", IMAGE_KIND_PNG},       {"Button.PNG", IMAGE_KIND_PNG},
        {"a/b.c/x.dds", IMAGE_KIND_DDS},      {"x.Pvr", IMAGE_KIND_PVR},
        {"picture.jpeg", IMAGE_KIND_UNKNOWN}, {"x.pngx", IMAGE_KIND_UNKNOWN},
        {"x.png.bak", IMAGE_KIND_UNKNOWN},    {"png", IMAGE_KIND_UNKNOWN},
    };
    // The name is streamed into each expectation so that a failing case shows which input it was.
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(GetImageKind(name), kind) << name;
}

// A short read of the whole stream is a panic, not a half-decoded image.
class ShortStream : public MemoryStream
{
public:
    // 100 zero bytes that read back short.
    ShortStream() : MemoryStream(100, MEMORY_STREAM_ZERO_INITIAL) {}
    int Read(void* buffer, int count, bool advance) override
    {
        // Every read returns at most half of what was asked: a request for all 100 bytes gets 50,
        // so a loader that reads the whole stream at once sees fewer bytes than the stream's size.
        return MemoryStream::Read(buffer, count / 2, advance);
    }
};

TEST(ImageFiles, StreamsAreReadWholeAndDecodedByKind)
{
    Bytes dds = ReadImageFile("dds/dxt5-simple-1x1.dds");
    // The stream wraps the fixture's bytes in place; dds must outlive it.
    MemoryStream stream(dds.data(), int(dds.size()), 0);
    MemoryTexture image;
    // The kind passed in picks the decoder, and this DXT5 fixture yields a DXT5 texture.
    LoadFromStream(image, stream, IMAGE_KIND_DDS);
    EXPECT_EQ(image.GetFormat(), TEXTURE_FORMAT_DXT5);

    // The first load has moved the position, so the stream is rewound; the second load then
    // differs only in its kind and must fail on "Invalid image type".
    stream.Seek(0, Stream::SEEK_FROM_START);
    EXPECT_THAT(ReportOf([&] { LoadFromStream(image, stream, IMAGE_KIND_UNKNOWN); }),
                HasSubstr("Invalid image type"));
    // The read error is reported before any PNG decoding, so the zero bytes never reach the
    // decoder.
    ShortStream cut;
    EXPECT_THAT(ReportOf([&] { LoadFromStream(image, cut, IMAGE_KIND_PNG); }),
                HasSubstr("Stream read error"));
}

// The scratch directory is mounted as a directory bundle, so files the tests write there are found
// through the bundle system.
class ImageFilesInBundles : public ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        bundles = BundleSystem::GetInstance();
        // The mount path is given with a trailing slash.
        bundles->MountDirectory(directory.string() + "/");
    }

    void TearDown() override
    {
        // Every mounted bundle is unmounted, not only the one mounted here, so the shared instance
        // holds none when the next test starts.
        for (Bundle* bundle : bundles->GetBundles())
            bundles->Unmount(bundle->GetPath());
        ScratchDirectoryTest::TearDown();
    }

    static void WriteBytes(const std::string& path, const Bytes& bytes)
    {
        // The bytes travel through WriteText as a std::string built from the whole range, so zero
        // bytes are kept.
        WriteText(path, std::string(bytes.begin(), bytes.end()));
    }

    static std::string Find(const std::string& key)
    {
        std::string name = "<none>";
        return FindImageFile(key, name) ? name : "<none>";
    }

    BundleSystem* bundles = nullptr;
};

// Each key tries dds, then pvr, then png. Button has all three, icon has only png, and absent has
// none. "folder.dds" is a directory, and it is passed over for the png file. Removing files one at
// a time walks button down the order.
TEST_F(ImageFilesInBundles, KeysPreferDdsThenPvrThenPng)
{
    WriteText("textures/button.png", "png");
    WriteText("textures/button.pvr", "pvr");
    WriteText("textures/button.dds", "dds");
    WriteText("textures/icon.png", "png");
    // A directory that carries the preferred extension must not count as an image file.
    std::filesystem::create_directories("textures/folder.dds");
    WriteText("textures/folder.png", "png");

    EXPECT_EQ(Find("textures/button"), "textures/button.dds");
    EXPECT_EQ(Find("textures/icon"), "textures/icon.png");
    EXPECT_EQ(Find("textures/folder"), "textures/folder.png");
    EXPECT_EQ(Find("textures/absent"), "<none>");
    std::filesystem::remove("textures/button.dds");
    EXPECT_EQ(Find("textures/button"), "textures/button.pvr");
    std::filesystem::remove("textures/button.pvr");
    EXPECT_EQ(Find("textures/button"), "textures/button.png");
}

TEST_F(ImageFilesInBundles, FilesAreDecodedByTheirExtension)
{
    WriteBytes("button.png", ReadImageFile("png/basn6a08.png"));
    // The DDS file holds DXT1 data, and because dds ranks first, the key "button" finds it rather
    // than the PNG.
    WriteBytes("button.dds", ReadImageFile("dds/dxt1-alpha.dds"));
    WriteBytes("picture.jpeg", ReadImageFile("png/basn6a08.png"));

    std::string name;
    ASSERT_TRUE(FindImageFile("button", name));
    MemoryTexture image;
    LoadFromFile(image, name);
    EXPECT_EQ(image.GetFormat(), TEXTURE_FORMAT_DXT1);
    // Loading a file by its full name decodes it by its own extension. This PNG fixture gives
    // ARGB8888 at 32 wide.
    LoadFromFile(image, "button.png");
    EXPECT_EQ(image.GetFormat(), TEXTURE_FORMAT_ARGB8888);
    EXPECT_EQ(image.GetWidth(), 32);
    // The jpeg file holds valid PNG bytes, yet it still fails: the kind comes from the extension
    // alone, not from the contents.
    EXPECT_THAT(ReportOf([&] { LoadFromFile(image, "picture.jpeg"); }),
                HasSubstr("Invalid image type"));
}

// Every file of the malformed folder ends in a panic; the ones listed here
// in a particular one. Fuzzer finds join the folder.
TEST(ImageFiles, MalformedFilesEndInTheEnginesReport)
{
    // Maps a file name to text its report must contain. Files in the folder that are not listed
    // only need to produce some report.
    const std::map<std::string, const char*> reports = {
        {"test_image-bad_encoding.pvr", "Unsupported PVR pixel format"},
        {"test_image_a8.pvr", "Unsupported PVR pixel format"},
        {"test_image_no_surfaces.pvr", "Invalid PVR header"},
        {"test_image_pvrtc4bpp_v3.pvr", "Invalid PVR header"},
        {"timeout-c60a3d7314213624607bfb3e38d551a8b24a7435.dds", "Unsupported DDS pixel format"},
        {"unimplemented_pixel_format.dds", "Unsupported DXT format"},
        {"zero_mask_totals.dds", "Unsupported DDS pixel format"},
    };
    int files = 0;
    // The order of directory iteration is unspecified, and no check here depends on it.
    for (const auto& entry : std::filesystem::directory_iterator(ImagePath("malformed")))
    {
        std::string name = entry.path().filename().string();
        Bytes bytes = ReadImageFile("malformed/" + name);
        MemoryTexture image;
        std::string report =
            ReportOf([&] { DecodeImage(image, bytes.data(), bytes.size(), GetImageKind(name)); });
        EXPECT_NE(report, "") << name;
        if (reports.count(name))
        {
            EXPECT_THAT(report, HasSubstr(reports.at(name))) << name;
        }
        ++files;
    }
    // A folder with fewer files than the map lists fails here, even if every file it holds panics.
    EXPECT_GE(files, int(reports.size()));
}

} // namespace
