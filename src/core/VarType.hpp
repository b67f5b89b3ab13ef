// Types of settings variables.
#pragma once

namespace Velk
{

enum VarType
{
    VAR_TYPE_NODATA = 0,
    VAR_TYPE_INTEGER = 1,
    VAR_TYPE_FLOAT = 2,
    VAR_TYPE_STRING = 3,
};

} // namespace Velk
