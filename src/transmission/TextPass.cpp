// Text transmission: the editor's text, character by character.

#include "keying/SymvolTable.h"
#include "platform/Services.h"
#include "ui/Unit1.h"

#include <string_view>

bool TForm1::TextPass()
{
    Memo1->setEnabled(true);
    Gauge1->setMaxValue(Memo1->length());
    if (Memo1->length() == 0) {
        PlaySymvol_1("\xD5"); // Х
        PlaySymvol_1("\xC8"); // И
    }
    // The count is fixed here; the text itself is read again at every position, as it may
    // change while it is sent. A position beyond a text that got shorter reads no character.
    const int Count = Memo1->length();
    for (int Position = 1; Position <= Count; ++Position) {
        if (CheckStop())
            return false;
        const int Character = Memo1->charAt(Position);
        if (Character >= 0) {
            const char Symvol = CharSymvol(static_cast<char>(Character));
            if (Symvol != 0)
                PlaySymvol_1(std::string_view(&Symvol, 1));
        }
        if (Memo1->charAt(Position) == ' ')
            platform::services().clock->sleep(GroupPause);
        Gauge1->setProgress(Position);
    }
    return true;
}
