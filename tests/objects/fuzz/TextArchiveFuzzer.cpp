// Feeds arbitrary bytes to the text archive reader as a document. Every input
// must end in an object or in the engine's own report (an exception here,
// since no fatal hook is installed), never in a crash, a hang or a leak.
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/Object.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("VELKBOX_NO_DIALOGS", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    Velk::MemoryStream stream(data, static_cast<int>(size), 0);
    Velk::ITextArchive archive(stream, "fuzz");
    try
    {
        std::unique_ptr<Velk::Object> object(Velk::ReadObjectFromArchive(archive));
    }
    catch (const Velk::Exception::Generic&)
    {
    }
    return 0;
}
