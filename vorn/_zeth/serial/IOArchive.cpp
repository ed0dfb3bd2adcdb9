/*
 * Passes typed values to the transfer functions for their type, acting on whatever the archive has
 * selected, and matches section names as paths.
 */
#include "vorn/_zeth/serial/IOArchive.h"

#include "vorn/_zeth/serial/SerializeValue.h"

namespace VFS {

bool IOArchive::IsSection(const char* name) const
{
    return vorn::PathCompare(name, GetSectionName()) == 0;
}

bool IOArchive::Value(float& value)
{
    return SerializeValue(GetValueStream(), value);
}

bool IOArchive::Value(nstd::string& value)
{
    return SerializeValue(GetValueStream(), value);
}

bool IOArchive::Value(Quodle::TRect<int>& value)
{
    // Takes the archive itself, where the others take only its value stream.
    return ReadQuad(*this, value);
}

bool IOArchive::Value(TVector2<float>& value)
{
    return ReadPair(GetValueStream(), value);
}

bool IOArchive::Value(Vector3& value)
{
    return ReadTriple(GetValueStream(), value);
}

} // namespace VFS
