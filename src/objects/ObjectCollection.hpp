// A collection of any objects, for scripts (and for script classes'
// collections, see ObjectCollectionInfo).
#pragma once

#include "objects/Collection.hpp"

namespace Velk
{

class ObjectCollection : public Collection<ObjectCollection, Object>
{
public:
    explicit ObjectCollection(bool ownsObjects = true) : Collection(ownsObjects) {}
};

} // namespace Velk
