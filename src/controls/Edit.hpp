// Edit: a one-line text box. Typed characters are appended and BACKSPACE
// removes the last one; in exclusive mode (the default) the box hears the
// keyboard through the modal channel, so it types whether or not it has
// the focus, otherwise only while focused. The skin's text presenter shows
// the text followed by the caret character; the parent scene hears
// OnEditChange whenever the text changes.
//
// Text is UTF-8. The keyboard's character events carry one byte each: the
// box puts a letter of several bytes together before it takes it, counts
// maxLength in letters, removes whole letters, and refuses control
// characters and bytes that do not form a letter.
#pragma once

#include "controls/Control.hpp"

#include <string>

namespace Velk
{

class Edit : public AnimableClass<Edit, SkinnedControl>
{
public:
    Edit();

    // The presenter shows the text and the caret; then SkinnedControl's
    // update.
    void Update(int timeDelta) override;
    void DoFocusedInput(const InputEvent& event) override;
    void DoModalInput(const InputEvent& event) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void UpdateSkinState() override;

    const std::string& GetText() const { return text; }
    // A different text is stored and the parent scene hears OnEditChange.
    void SetText(const std::string& value);
    int GetMaxLength() const { return maxLength; }
    void SetMaxLength(int value) { maxLength = value; }
    bool GetExclusiveMode() const { return exclusiveMode; }
    void SetExclusiveMode(bool value) { exclusiveMode = value; }
    const std::string& GetCaretChar() const { return caretChar; }
    void SetCaretChar(const std::string& value) { caretChar = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    // A key for the box: BACKSPACE, or a byte of a typed letter.
    void HandleKey(const InputEvent& event);
    // One byte of typed UTF-8: the letter it completes is appended when
    // the text has room.
    void TakeCharacterByte(unsigned char byte);

    std::string text;
    int maxLength = 50;
    bool exclusiveMode = true;
    std::string caretChar = "_";
    // The first bytes of a letter still being typed, and how many it has.
    std::string pendingLetter;
    size_t pendingLength = 0;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Edit);
