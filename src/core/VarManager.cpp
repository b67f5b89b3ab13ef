/*
 * Keeps case-insensitive named settings in a map keyed by the upper-cased name. Each record holds
 * one native value plus cached conversions to the other two types, which are filled lazily. A
 * setter overwrites the record and marks only its native form valid, so any conversion cached from
 * the old value is dropped. A getter converts on its first read and sets the matching valid bit,
 * so later reads return the cache. Text is converted through ParseInt and ParseFloat, and a text
 * that fails to parse is a panic.
 */
#include "core/VarManager.hpp"

#include "core/CoreUtils.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Velk
{

VarManager* VarManager::GetInstance()
{
    return SubSystemSingleton<VarManager>::GetInstance();
}

VarManager::VarManager()
{
    // These defaults exist before any caller can read them; later Set calls replace them and may
    // change their type.
    SetString("CompanyName", "Company name");
    SetString("ProductName", "VelkBox");
    SetString("ProductVersion", "1.00");
    SetInteger("RenderWidth", 800);
    SetInteger("RenderHeight", 600);
    SetInteger("Fullscreen", 0);
}

VarManager::Record* VarManager::Find(const std::string& name)
{
    // Names are stored upper-cased, so "renderwidth" and "RenderWidth" find the same record.
    auto found = table.find(ToUpper(name));
    return found == table.end() ? nullptr : &found->second;
}

const VarManager::Record* VarManager::Find(const std::string& name) const
{
    auto found = table.find(ToUpper(name));
    return found == table.end() ? nullptr : &found->second;
}

int VarManager::GetDataType(const std::string& name) const
{
    const Record* record = Find(name);
    return record ? record->Type() : VAR_TYPE_NODATA;
}

int VarManager::GetAsInteger(const std::string& name)
{
    Record* record = Find(name);
    if (!record)
        return 0;
    if (!(record->flags & INTEGER_VALID))
    {
        switch (record->Type())
        {
        case VAR_TYPE_FLOAT:
            // Rounds half up: 2.5 becomes 3, and -2.5 becomes -2 because floor(-2.0) is -2.
            record->integerValue = static_cast<int32_t>(std::floor(record->floatValue + 0.5f));
            break;
        case VAR_TYPE_STRING:
            if (!ParseInt(record->stringValue, record->integerValue))
                VELK_PANIC(
                    Sprintf("Failed to convert \"%s\" to integer", record->stringValue.c_str()));
            break;
        default:
            break;
        }
        record->flags |= INTEGER_VALID;
    }
    return record->integerValue;
}

float VarManager::GetAsFloat(const std::string& name)
{
    Record* record = Find(name);
    if (!record)
        return 0.0f;
    if (!(record->flags & FLOAT_VALID))
    {
        switch (record->Type())
        {
        case VAR_TYPE_INTEGER:
            record->floatValue = static_cast<float>(record->integerValue);
            break;
        case VAR_TYPE_STRING:
            if (!ParseFloat(record->stringValue, record->floatValue))
                VELK_PANIC(
                    Sprintf("Failed to convert \"%s\" to float", record->stringValue.c_str()));
            break;
        default:
            break;
        }
        record->flags |= FLOAT_VALID;
    }
    return record->floatValue;
}

std::string VarManager::GetAsString(const std::string& name)
{
    Record* record = Find(name);
    if (!record)
        return std::string();
    if (!(record->flags & STRING_VALID))
    {
        switch (record->Type())
        {
        case VAR_TYPE_INTEGER:
            record->stringValue = Sprintf("%d", record->integerValue);
            break;
        case VAR_TYPE_FLOAT:
            // Always six decimals, so 1.5f reads back as "1.500000".
            record->stringValue = Sprintf("%.6f", record->floatValue);
            break;
        default:
            break;
        }
        record->flags |= STRING_VALID;
    }
    return record->stringValue;
}

void VarManager::SetInteger(const std::string& name, int value)
{
    // operator[] creates the record when the name is new; the flags assignment below discards any
    // conversion cached from the previous value.
    Record& record = table[ToUpper(name)];
    record.integerValue = value;
    record.flags = (VAR_TYPE_INTEGER << TYPE_SHIFT) | INTEGER_VALID;
}

void VarManager::SetFloat(const std::string& name, float value)
{
    Record& record = table[ToUpper(name)];
    record.floatValue = value;
    record.flags = (VAR_TYPE_FLOAT << TYPE_SHIFT) | FLOAT_VALID;
}

void VarManager::SetString(const std::string& name, const std::string& value)
{
    Record& record = table[ToUpper(name)];
    record.stringValue = value;
    record.flags = (VAR_TYPE_STRING << TYPE_SHIFT) | STRING_VALID;
}

namespace
{

// Collects what the C conversion will read: blanks dropped, at most one minus
// sign and (for floats) one decimal separator. False when a second one appears.
bool Prepare(const std::string& text, bool decimal, std::string& work)
{
    bool minus = false;
    bool separator = false;
    for (char c : text)
    {
        if (c == ' ' || c == '\t')
            continue;
        // A minus sign is kept wherever it stands, so "5-" passes here and the C conversion stops
        // at it.
        if (c == '-')
        {
            if (minus)
                return false;
            minus = true;
        }
        else if (decimal && (c == '.' || c == ','))
        {
            if (separator)
                return false;
            separator = true;
        }
        // Every other character is copied, digit or not; the C conversion stops at the first one
        // it cannot use, so "12ab" reads as 12, and text with no digits reads as 0 and still
        // succeeds.
        work.push_back(c);
    }
    return true;
}

} // namespace

bool VarManager::ParseInt(const std::string& text, int& value)
{
    std::string work;
    if (!Prepare(text, false, work))
        return false;
    // Like atoi, but a number out of range saturates instead of being undefined.
    long parsed = std::strtol(work.c_str(), nullptr, 10);
    // Example: "3 000 000 000" becomes "3000000000"; where long has 64 bits the clamp gives
    // INT32_MAX, and where long has 32 bits strtol already stops at LONG_MAX.
    value = static_cast<int>(std::clamp<long>(parsed, INT32_MIN, INT32_MAX));
    return true;
}

bool VarManager::ParseFloat(const std::string& text, float& value)
{
    std::string work;
    if (!Prepare(text, true, work))
        return false;
    // The engine never changes the C library's locale, so "." is the separator
    // and a comma ends the number.
    value = static_cast<float>(std::strtod(work.c_str(), nullptr));
    return true;
}

} // namespace Velk
