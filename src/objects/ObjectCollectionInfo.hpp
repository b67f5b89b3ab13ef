// The description of a script class's collection: an ObjectCollection that
// the script hands out from GetCollection (the object holds no member the
// engine could reach by itself).
#pragma once

#include "objects/CollectionInfo.hpp"
#include "objects/ObjectCollection.hpp"

namespace Velk
{

class ObjectCollectionInfo : public TypedCollectionInfo<Object, ObjectCollection>
{
public:
    explicit ObjectCollectionInfo(const std::string& name) : TypedCollectionInfo(name, nullptr) {}
};

} // namespace Velk
