/*
 * Holds the archive helpers that do not depend on the archive kind: checking a name's characters
 * and checking the next field's name.
 */
#include "objects/Archive.hpp"

#include "core/Failure.hpp"

namespace Velk
{

bool IsArchiveName(const std::string& name)
{
    // The empty name is refused before the character loop, which would otherwise accept it.
    if (name.empty())
        return false;
    for (char c : name)
        if (!IsArchiveNameCharacter(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void IArchive::ExpectFieldName(const std::string& name)
{
    const std::string read = ReadFieldName();
    if (read != name)
        ReportAssertion(__FILE__, __LINE__, "Unexpected field name: " + read);
}

} // namespace Velk
