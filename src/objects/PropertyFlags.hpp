// Flags of a registered property.
#pragma once

namespace Velk
{

enum PropertyFlags
{
    PROPERTY_READONLY = 1,
    PROPERTY_OBSOLETE = 2,
};

} // namespace Velk
