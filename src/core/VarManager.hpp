// Named settings, each an integer, a float or a string, readable as any of
// the three. Names ignore letter case. The table lives in memory only; the
// engine reads a few names (window size, product and company names) and
// scripts may use any.
#pragma once

#include "core/VarType.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace Velk
{

class VarManager
{
public:
    virtual ~VarManager() = default;

    static VarManager* GetInstance();

    // VAR_TYPE_NODATA when the name is not present.
    int GetDataType(const std::string& name) const;
    // Absent names read as 0, 0.0 or "" and are not created. A text that does
    // not convert is a panic.
    int GetAsInteger(const std::string& name);
    float GetAsFloat(const std::string& name);
    std::string GetAsString(const std::string& name);

    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetString(const std::string& name, const std::string& value);

    // The text parsers behind the conversions: blanks anywhere are ignored,
    // a second minus sign (or, for floats, a second "." or ",") fails.
    static bool ParseInt(const std::string& text, int& value);
    static bool ParseFloat(const std::string& text, float& value);

protected:
    VarManager();

private:
    enum Flags : uint32_t
    {
        INTEGER_VALID = 0x1,
        FLOAT_VALID = 0x2,
        STRING_VALID = 0x4,
        TYPE_SHIFT = 4,
    };

    struct Record
    {
        int32_t integerValue = 0;
        float floatValue = 0.0f;
        std::string stringValue;
        uint32_t flags = 0;

        int Type() const { return static_cast<int>(flags >> TYPE_SHIFT); }
    };

    Record* Find(const std::string& name);
    const Record* Find(const std::string& name) const;

    std::map<std::string, Record> table;
};

} // namespace Velk
