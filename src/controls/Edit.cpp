/*
 * Turns keyboard events into edits of a UTF-8 line. HandleKey takes either BACKSPACE, which
 * removes the last whole letter, or a character byte. TakeCharacterByte gathers those bytes in
 * pendingLetter until the letter they start is complete, checks it with IsTypableLetter and
 * appends it while CountLetters is below maxLength. exclusiveMode decides which input channel
 * calls HandleKey. Backspace and typing both go through SetText, which tells the parent scene;
 * Update pushes the text plus the caret's first letter to the skin's text presenter each frame,
 * and the focus callbacks play the skin's state animations.
 */
#include "controls/Edit.hpp"

#include "controls/Scene.hpp"
#include "core/StringUtils.hpp"
#include "input/InputEvent.hpp"
#include "input/InputSystem.hpp"
#include "scene/TypedAnimator.hpp"
#include "text/TextPresenter.hpp"

VELK_DEFINE_CLASS(Velk::Edit, "Velk::Edit", &Velk::Edit::RegisterMembers);

namespace Velk
{

namespace
{

bool IsContinuationByte(unsigned char byte)
{
    // A UTF-8 continuation byte has the pattern 10xxxxxx, so masking the top two bits with 0xC0
    // gives 0x80; lead bytes and single-byte letters never do.
    return (byte & 0xC0) == 0x80;
}

// Letters, not bytes.
int CountLetters(const std::string& text)
{
    // Only bytes that start a letter are counted, so "né" (bytes 'n', 0xC3, 0xA9) gives 2.
    int count = 0;
    for (char c : text)
        if (!IsContinuationByte(static_cast<unsigned char>(c)))
            ++count;
    return count;
}

// The length of the first letter (at least one byte when there is text).
size_t FirstLetterLength(const std::string& text)
{
    // Starts just past the lead byte and takes every continuation byte after it: 3 for a
    // three-byte caret letter, 0 for an empty caret, which then shows no caret.
    size_t length = text.empty() ? 0 : 1;
    while (length < text.size() && IsContinuationByte(static_cast<unsigned char>(text[length])))
        ++length;
    return length;
}

// Whether a whole sequence is a letter a player may type: the shortest
// form of a code point, not a surrogate, not above U+10FFFF, and no control
// character (C0, which single bytes already refuse, or C1).
bool IsTypableLetter(const std::string& sequence)
{
    // The caller passes a complete sequence of at least one byte; a single byte or more than four
    // bytes falls to the default case and is refused.
    const auto lead = static_cast<unsigned char>(sequence[0]);
    uint32_t code = 0;
    uint32_t smallest = 0;
    switch (sequence.size())
    {
    case 2:
        code = lead & 0x1F;
        smallest = 0x80;
        break;
    case 3:
        code = lead & 0x0F;
        smallest = 0x800;
        break;
    case 4:
        code = lead & 0x07;
        smallest = 0x10000;
        break;
    default:
        return false;
    }
    // Each continuation byte adds its low six bits. Example: 0xC3 0xA9 gives (0x03 << 6) | 0x29 =
    // 0xE9, which passes every check below.
    for (size_t i = 1; i < sequence.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    // Overlong forms fall below smallest: 0xC0 0x80 decodes to 0, which is under 0x80, so it is
    // refused.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    // Two-byte codes from 0x80 to 0x9F are the C1 controls; 0xC2 0x80 decodes to 0x80 and is
    // refused here.
    return code > 0x9F;
}

} // namespace

Edit::Edit()
{
    // Edits can take the focus from construction, unlike a plain Control.
    focusable = true;
}

void Edit::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Text", &Edit::GetText, &Edit::SetText);
    // Text can be driven by a string animator as well as set directly.
    info.DeclareAnimatable("Text", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("MaxLength", &Edit::GetMaxLength, &Edit::SetMaxLength);
    info.AddProperty("ExclusiveMode", &Edit::GetExclusiveMode, &Edit::SetExclusiveMode);
    info.AddProperty("CaretChar", &Edit::GetCaretChar, &Edit::SetCaretChar);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::StringProperty' { Name 'Text' }\t\t"
                     "'Metadata::IntProperty' { Name 'MaxLength' }\t\t"
                     "'Metadata::BoolProperty' { Name 'ExclusiveMode' }\t\t"
                     "'Metadata::StringProperty' { Name 'CaretChar' }\t]}");
}

void Edit::SetText(const std::string& value)
{
    // Setting the same text again leaves the scene unnotified.
    if (value == text)
        return;
    text = value;
    // Only a direct parent that is a scene hears of the change; Scene then passes it up unless it
    // is modal.
    if (Scene* scene = dynamic_cast<Scene*>(GetParent()))
        scene->OnEditChange(this);
}

void Edit::Update(int timeDelta)
{
    if (Visual* visual = GetSkin())
        if (auto* presenter = dynamic_cast<TextPresenter*>(visual->FindTextPresenter()))
            presenter->SetText(text + caretChar.substr(0, FirstLetterLength(caretChar)));
    SkinnedControl::Update(timeDelta);
}

void Edit::DoFocusedInput(const InputEvent& event)
{
    // exclusiveMode picks exactly one channel. A focused control in the reachable part gets both
    // DoFocusedInput and DoModalInput, so handling keys in both would type each letter twice.
    if (!exclusiveMode)
        HandleKey(event);
}

void Edit::DoModalInput(const InputEvent& event)
{
    if (exclusiveMode)
        HandleKey(event);
}

void Edit::HandleKey(const InputEvent& event)
{
    // Without a skin the box ignores every key.
    if (!GetSkin())
        return;
    if (event.IsButtonDownOrRepeat(kKeyboardDeviceType, "BACKSPACE"))
    {
        // A letter half typed goes first, with the whole letter before it.
        pendingLetter.clear();
        // Steps back over continuation bytes, then over the lead byte. For "né" (3 bytes), end
        // goes from 3 to 2, stops at 0xC3, then drops to 1, leaving "n". On empty text end stays
        // 0, and SetText sees no change.
        size_t end = text.size();
        while (end > 0 && IsContinuationByte(static_cast<unsigned char>(text[end - 1])))
            --end;
        if (end > 0)
            --end;
        SetText(text.substr(0, end));
        return;
    }
    // Character events from other device types are ignored.
    if (event.IsCharacter() && event.deviceType == kKeyboardDeviceType)
        TakeCharacterByte(event.character);
}

void Edit::TakeCharacterByte(unsigned char byte)
{
    std::string letter;
    if (IsContinuationByte(byte))
    {
        // A continuation byte belongs to a letter begun before; alone it is
        // no letter.
        if (pendingLetter.empty())
            return;
        pendingLetter += char(byte);
        // The letter waits until it has as many bytes as its lead announced; the swap then leaves
        // pendingLetter empty for the next letter.
        if (pendingLetter.size() < pendingLength)
            return;
        letter.swap(pendingLetter);
        // A completed letter that is overlong, a surrogate, out of range or a C1 control is
        // dropped.
        if (!IsTypableLetter(letter))
            return;
    }
    else
    {
        // A new letter begins: one left unfinished is dropped.
        pendingLetter.clear();
        const int length = Utf8SequenceLength(byte);
        // A lead byte whose sequence length is 0, and any C0 control below 0x20, is refused
        // outright.
        if (length == 0 || byte < 0x20)
            return;
        if (length > 1)
        {
            pendingLetter = char(byte);
            pendingLength = size_t(length);
            return;
        }
        letter = char(byte);
    }
    // The limit counts letters, so a full box refuses any further letter whatever its byte length;
    // a maxLength of 0 or less refuses all typing.
    if (CountLetters(text) < maxLength)
        SetText(text + letter);
}

void Edit::OnSetFocus()
{
    PlaySkinAnimation("Focus");
}

void Edit::OnKillFocus()
{
    // The router calls this while it still holds this control as its focus (see
    // InputRouter::SetFocus and Update), so GetSkinStateMarker would still give "Focus"; the
    // marker is chosen from enabled alone.
    PlaySkinAnimation(enabled ? "Normal" : "Disable");
}

void Edit::UpdateSkinState()
{
    // GetSkinStateMarker picks "Focus", "Normal" or "Disable" from the focus and enabled state.
    PlaySkinAnimation(GetSkinStateMarker());
}

} // namespace Velk
