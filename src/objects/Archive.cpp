#include "objects/Archive.hpp"

#include "core/Failure.hpp"

namespace Velk
{

void IArchive::ExpectFieldName(const std::string& name)
{
    const std::string read = ReadFieldName();
    if (read != name)
        ReportAssertion(__FILE__, __LINE__, "Unexpected field name: " + read);
}

} // namespace Velk
