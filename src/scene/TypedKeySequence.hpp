// The keys of an animator with values of type T: one array of keys (frame,
// attribute word and value side by side, frames strictly increasing) in a
// key block that copies of the sequence share. Every change first makes the
// block private (copy on write), so cloning an animator, or an actor with
// many of them, copies no keys. The count is not atomic: sequences live on
// the main thread.
//
// Evaluated every frame for every animated property, a sequence keeps the
// address and length of its key array beside the block pointer: a lookup
// reads the keys it needs from one contiguous run of memory and never the
// block itself. Only the sequence that owns the block alone may change it,
// so the array a sequence points at stays put until that sequence changes.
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
    TypedKeySequence(const TypedKeySequence& other)
        : block(other.block), keys(other.keys), count(other.count)
    {
        ++block->refCount;
    }
    TypedKeySequence& operator=(const TypedKeySequence& other)
    {
        ++other.block->refCount;
        Release();
        block = other.block;
        Refresh();
        return *this;
    }

    int GetLastFrameNumber() const override { return count == 0 ? 0 : keys[count - 1].frame; }

    int GetKeyCount() const override { return count; }

    void RemoveKey(int index) override
    {
        CheckIndex(index);
        MakePrivate();
        block->keys.erase(block->keys.begin() + index);
        Refresh();
    }

    bool FindKey(int frame, int& index) const override
    {
        const Key* found = FirstKeyFrom(frame);
        if (found == keys + count || found->frame != frame)
            return false;
        index = static_cast<int>(found - keys);
        return true;
    }

    bool FindEffectiveKey(int frame, int& index) const override
    {
        const Key* after = FirstKeyAfter(frame);
        if (after == keys)
            return false;
        index = static_cast<int>(after - keys) - 1;
        return true;
    }

    int GetFrameNumber(int index) const override
    {
        CheckIndex(index);
        return keys[index].frame;
    }

    unsigned GetAttributes(int index) const override
    {
        CheckIndex(index);
        return keys[index].attributes;
    }

    T GetKeyValue(int index) const
    {
        CheckIndex(index);
        return keys[index].value;
    }

    // A new frame is inserted in order; a frame that has a key already gets
    // the new attributes and value.
    void SetKey(int frame, unsigned attributes, const T& value)
    {
        MakePrivate();
        std::vector<Key>& list = block->keys;
        const auto index = FirstKeyFrom(frame) - keys;
        if (index < count && list[index].frame == frame)
        {
            list[index].attributes = attributes;
            list[index].value = value;
            return;
        }
        list.insert(list.begin() + index, Key{frame, attributes, value});
        Refresh();
    }

    // False where the sequence has no value: without keys, and inside a
    // segment whose attribute word is no interpolation mode.
    bool GetValue(float frame, T& value) const
    {
        const Key* after = FirstKeyAfter(static_cast<int>(frame));
        if (after == keys)
        {
            if (count == 0)
                return false;
            value = keys[0].value;
            return true;
        }
        const int k = static_cast<int>(after - keys) - 1;
        const Key& key = keys[k];
        if (k == count - 1 || key.attributes == KEY_INTERPOLATION_CONSTANT)
        {
            value = key.value;
            return true;
        }
        const Key& next = keys[k + 1];
        const float t =
            (frame - static_cast<float>(key.frame)) / static_cast<float>(next.frame - key.frame);
        switch (key.attributes)
        {
        case KEY_INTERPOLATION_LINEAR:
            value = KeyValueRule<T>::Linear(key.value, next.value, t);
            return true;
        case KEY_INTERPOLATION_SMOOTH:
            value = KeyValueRule<T>::Smooth(keys[std::max(k - 1, 0)].value, key.value, next.value,
                                            keys[k + 2 < count ? k + 2 : k + 1].value, t);
            return true;
        case KEY_INTERPOLATION_SMOOTH_CLOSED:
            // A loop whose last key stands for the first: key 0's neighbour
            // before it is the key before the last, the last key's after it
            // is key 1.
            value = KeyValueRule<T>::Smooth(keys[k > 0 ? k - 1 : count - 2].value, key.value,
                                            next.value, keys[k + 2 < count ? k + 2 : 1].value, t);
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
        Refresh();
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
        Refresh();
        for (size_t i = 0; i < frames.size(); ++i)
            SetKey(frames[i], attributes[i], values[i]);
    }

    void WriteToArchive(OArchive& archive) const override
    {
        WriteList(archive, "Frames",
                  [](OArchive& out, const Key& key) { out.WriteInt(key.frame); });
        WriteList(archive, "Attributes",
                  [](OArchive& out, const Key& key) { out.WriteUInt(key.attributes); });
        WriteList(archive, "Keys",
                  [](OArchive& out, const Key& key) { ArchiveValue<T>::Write(out, key.value); });
    }

    ~TypedKeySequence() override { Release(); }

private:
    struct Key
    {
        int frame;
        unsigned attributes;
        T value;
    };

    struct KeyBlock
    {
        int refCount = 1;
        std::vector<Key> keys;
    };

    // Takes the key array's place and length from the block.
    void Refresh()
    {
        keys = block->keys.data();
        count = static_cast<int>(block->keys.size());
    }

    // The first key whose frame is not less than / greater than `frame`.
    const Key* FirstKeyFrom(int frame) const
    {
        return std::lower_bound(keys, keys + count, frame,
                                [](const Key& key, int value) { return key.frame < value; });
    }
    const Key* FirstKeyAfter(int frame) const
    {
        return std::upper_bound(keys, keys + count, frame,
                                [](int value, const Key& key) { return value < key.frame; });
    }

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

    template <class WriteItem>
    void WriteList(OArchive& archive, const char* field, WriteItem writeItem) const
    {
        archive.BeginField(field);
        archive.BeginCollection(false);
        for (int i = 0; i < count; ++i)
        {
            archive.BeginValue();
            writeItem(archive, keys[i]);
            archive.EndValue();
        }
        archive.EndCollection();
        archive.EndField();
    }

    KeyBlock* block;
    const Key* keys = nullptr;
    int count = 0;
};

} // namespace Velk
