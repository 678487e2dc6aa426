// Text transmission: the editor's text, character by character.

#include "keying/SymvolTable.h"
#include "platform/Services.h"
#include "ui/Unit1.h"

#include <string_view>

bool TForm1::TextPass()
{
    Memo1->setEnabled(true);
    // A checked transmission sends the text held aside, while the learner copies into the
    // cleared editor; its words are the groups of the check.
    // A copy of its own: a transmission started inside this one starts a check of its own.
    const std::optional<std::string> Held = FCopyCheck->textPassStarting();
    const auto Length = [this, &Held] { return Held ? int(Held->size()) : Memo1->length(); };
    const auto CharAt = [this, &Held](int Position) {
        if (!Held)
            return Memo1->charAt(Position);
        return Position >= 1 && Position <= int(Held->size())
                   ? int(static_cast<unsigned char>((*Held)[std::size_t(Position - 1)]))
                   : -1;
    };
    Gauge1->setMaxValue(Length());
    if (Length() == 0) {
        PlaySymvol_1("\xD5"); // Х
        PlaySymvol_1("\xC8"); // И
    }
    // The count is fixed here; the text itself is read again at every position, as it may
    // change while it is sent. A position beyond a text that got shorter reads no character.
    const int Count = Length();
    bool WordStarts = true;
    for (int Position = 1; Position <= Count; ++Position) {
        if (CheckStop())
            return false;
        const int Character = CharAt(Position);
        if (Character >= 0) {
            const char Symvol = CharSymvol(static_cast<char>(Character));
            if (Symvol != 0) {
                PlaySymvol_1(std::string_view(&Symvol, 1));
                if (Held)
                    FCopyCheck->signSounded(static_cast<char>(Character), WordStarts);
                WordStarts = false;
            }
        }
        if (CharAt(Position) == ' ') {
            PauseGroup(1);
            WordStarts = true;
        }
        Gauge1->setProgress(Position);
    }
    return true;
}
