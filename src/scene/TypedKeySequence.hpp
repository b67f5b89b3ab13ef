// The keys of an animator with values of type T: parallel arrays of frames
// (strictly increasing), attribute words and values in one key block that
// copies of the sequence share. Every change first makes the block private
// (copy on write), so cloning an animator, or an actor with many of them,
// copies no keys. The count is not atomic: sequences live on the main
// thread.
//
// Lookups bisect the frames. GetValue evaluates at a fractional frame: the
// segment that holds it is interpolated by its first key's attribute word
// (objects/KeySequence.hpp) and the value rule of T (scene/KeyValueRules.hpp);
// before the first key the sequence gives the first key's value, from the
// last key on the last key's.
#pragma once

#include "core/Failure.hpp"
#include "objects/Archive.hpp"
#include "objects/ArchiveValue.hpp"
#include "objects/KeySequence.hpp"
#include "scene/KeyValueRules.hpp"

#include <algorithm>
#include <vector>

namespace Velk
{

template <class T>
class TypedKeySequence final : public KeySequence
{
public:
    using ValueType = T;

    TypedKeySequence() : block(new KeyBlock) {}
    TypedKeySequence(const TypedKeySequence& other) : block(other.block) { ++block->refCount; }
    TypedKeySequence& operator=(const TypedKeySequence& other)
    {
        ++other.block->refCount;
        Release();
        block = other.block;
        return *this;
    }

    int GetLastFrameNumber() const override
    {
        return block->frames.empty() ? 0 : block->frames.back();
    }

    int GetKeyCount() const override { return static_cast<int>(block->frames.size()); }

    void RemoveKey(int index) override
    {
        CheckIndex(index);
        MakePrivate();
        block->frames.erase(block->frames.begin() + index);
        block->attributes.erase(block->attributes.begin() + index);
        block->values.erase(block->values.begin() + index);
    }

    bool FindKey(int frame, int& index) const override
    {
        const std::vector<int>& frames = block->frames;
        auto found = std::lower_bound(frames.begin(), frames.end(), frame);
        if (found == frames.end() || *found != frame)
            return false;
        index = static_cast<int>(found - frames.begin());
        return true;
    }

    bool FindEffectiveKey(int frame, int& index) const override
    {
        const std::vector<int>& frames = block->frames;
        auto after = std::upper_bound(frames.begin(), frames.end(), frame);
        if (after == frames.begin())
            return false;
        index = static_cast<int>(after - frames.begin()) - 1;
        return true;
    }

    int GetFrameNumber(int index) const override
    {
        CheckIndex(index);
        return block->frames[index];
    }

    unsigned GetAttributes(int index) const override
    {
        CheckIndex(index);
        return block->attributes[index];
    }

    // By value: the values of bool keys are packed bits.
    T GetKeyValue(int index) const
    {
        CheckIndex(index);
        return block->values[index];
    }

    // A new frame is inserted in order; a frame that has a key already gets
    // the new attributes and value.
    void SetKey(int frame, unsigned attributes, const T& value)
    {
        MakePrivate();
        std::vector<int>& frames = block->frames;
        auto place = std::lower_bound(frames.begin(), frames.end(), frame);
        const auto index = place - frames.begin();
        if (place != frames.end() && *place == frame)
        {
            block->attributes[index] = attributes;
            block->values[index] = value;
            return;
        }
        frames.insert(place, frame);
        block->attributes.insert(block->attributes.begin() + index, attributes);
        block->values.insert(block->values.begin() + index, value);
    }

    // False where the sequence has no value: without keys, and inside a
    // segment whose attribute word is no interpolation mode.
    bool GetValue(float frame, T& value) const
    {
        const std::vector<int>& frames = block->frames;
        const std::vector<T>& values = block->values;
        const int count = static_cast<int>(frames.size());
        int k = 0;
        if (!FindEffectiveKey(static_cast<int>(frame), k))
        {
            if (count == 0)
                return false;
            value = values[0];
            return true;
        }
        if (k == count - 1)
        {
            value = values[k];
            return true;
        }
        const unsigned mode = block->attributes[k];
        if (mode == KEY_INTERPOLATION_CONSTANT)
        {
            value = values[k];
            return true;
        }
        const float t =
            (frame - static_cast<float>(frames[k])) / static_cast<float>(frames[k + 1] - frames[k]);
        switch (mode)
        {
        case KEY_INTERPOLATION_LINEAR:
            value = KeyValueRule<T>::Linear(values[k], values[k + 1], t);
            return true;
        case KEY_INTERPOLATION_SMOOTH:
            value = KeyValueRule<T>::Smooth(values[std::max(k - 1, 0)], values[k], values[k + 1],
                                            values[k + 2 < count ? k + 2 : k + 1], t);
            return true;
        case KEY_INTERPOLATION_SMOOTH_CLOSED:
            // A loop whose last key stands for the first: key 0's neighbour
            // before it is the key before the last, the last key's after it
            // is key 1.
            value = KeyValueRule<T>::Smooth(values[k > 0 ? k - 1 : count - 2], values[k],
                                            values[k + 1], values[k + 2 < count ? k + 2 : 1], t);
            return true;
        default:
            return false;
        }
    }

    // Gives this sequence a block of its own when it shares one.
    void MakePrivate()
    {
        if (block->refCount == 1)
            return;
        KeyBlock* copy = new KeyBlock(*block);
        copy->refCount = 1;
        --block->refCount;
        block = copy;
    }

    bool SharesKeysWith(const TypedKeySequence& other) const { return block == other.block; }

    // Reading replaces the keys. The lists must be equally long; keys may
    // come in any order, and of two keys with one frame the later counts.
    void ReadFromArchive(IArchive& archive) override
    {
        std::vector<int> frames;
        std::vector<unsigned> attributes;
        std::vector<T> values;
        ReadList(archive, "Frames", frames, [](IArchive& in) { return in.ReadInt(); });
        ReadList(archive, "Attributes", attributes, [](IArchive& in) { return in.ReadUInt(); });
        ReadList(archive, "Keys", values, [](IArchive& in) { return ArchiveValue<T>::Read(in); });
        VELK_ASSERT(frames.size() == attributes.size() && frames.size() == values.size());

        Release();
        block = new KeyBlock;
        for (size_t i = 0; i < frames.size(); ++i)
            SetKey(frames[i], attributes[i], values[i]);
    }

    void WriteToArchive(OArchive& archive) const override
    {
        WriteList(archive, "Frames", block->frames,
                  [](OArchive& out, int frame) { out.WriteInt(frame); });
        WriteList(archive, "Attributes", block->attributes,
                  [](OArchive& out, unsigned attributes) { out.WriteUInt(attributes); });
        WriteList(archive, "Keys", block->values,
                  [](OArchive& out, const T& value) { ArchiveValue<T>::Write(out, value); });
    }

    ~TypedKeySequence() override { Release(); }

private:
    struct KeyBlock
    {
        int refCount = 1;
        std::vector<int> frames;
        std::vector<unsigned> attributes;
        std::vector<T> values;
    };

    void Release()
    {
        if (--block->refCount == 0)
            delete block;
        block = nullptr;
    }

    void CheckIndex(int index) const
    {
        VELK_ASSERT_MSG(index >= 0 && index < GetKeyCount(), "Index out of bounds");
    }

    template <class Item, class ReadItem>
    static void ReadList(IArchive& archive, const char* field, std::vector<Item>& list,
                         ReadItem readItem)
    {
        archive.ExpectFieldName(field);
        archive.BeginCollection();
        while (!archive.IsCollectionEnd())
        {
            archive.BeginValue();
            list.push_back(readItem(archive));
            archive.EndValue();
        }
        archive.EndCollection();
        archive.EndField();
    }

    template <class Item, class WriteItem>
    static void WriteList(OArchive& archive, const char* field, const std::vector<Item>& list,
                          WriteItem writeItem)
    {
        archive.BeginField(field);
        archive.BeginCollection(false);
        for (const Item& item : list)
        {
            archive.BeginValue();
            writeItem(archive, item);
            archive.EndValue();
        }
        archive.EndCollection();
        archive.EndField();
    }

    KeyBlock* block;
};

} // namespace Velk
