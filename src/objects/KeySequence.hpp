// The key sequence of an animator, as the object model sees it: a list of
// keys sorted by frame, each with an attribute word that says how to
// interpolate towards the next key. The values and their evaluation belong
// to the typed sequences of the animation code (scene/TypedKeySequence.hpp);
// this interface is what an animator forwards its key queries to and how
// its keys reach an archive.
#pragma once

namespace Velk
{

class IArchive;
class OArchive;

// The attribute word of a key: how the segment from this key to the next
// one is interpolated. Any other value gives no value in the segment, and
// the animated property is left as it is.
enum KeyInterpolation
{
    KEY_INTERPOLATION_LINEAR = 0,
    KEY_INTERPOLATION_CONSTANT = 1,
    KEY_INTERPOLATION_SMOOTH = 2,
    KEY_INTERPOLATION_SMOOTH_CLOSED = 3,
};

class KeySequence
{
public:
    // The last key's frame, 0 without keys.
    virtual int GetLastFrameNumber() const = 0;
    virtual int GetKeyCount() const = 0;
    virtual void RemoveKey(int index) = 0;
    // True when a key has exactly this frame; index is its index.
    virtual bool FindKey(int frame, int& index) const = 0;
    // The last key whose frame is not greater than `frame`; false when every
    // key comes later (or there is none).
    virtual bool FindEffectiveKey(int frame, int& index) const = 0;
    virtual int GetFrameNumber(int index) const = 0;
    virtual unsigned GetAttributes(int index) const = 0;
    // The fields "Frames", "Attributes" and "Keys", in this order.
    virtual void ReadFromArchive(IArchive& archive) = 0;
    virtual void WriteToArchive(OArchive& archive) const = 0;
    virtual ~KeySequence() = default;
};

} // namespace Velk
