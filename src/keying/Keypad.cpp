// The keypad, the keyboard and the Cyrillic/Latin layout switch.

#include "keying/KeypadCaptions.h"
#include "keying/SymvolTable.h"
#include "platform/Codec1251.h"
#include "platform/Services.h"
#include "ui/Unit1.h"

#include <QPushButton>

#include <cstdint>

// Turns keypad clicks and typed characters into table signs for PlaySymvol, which sounds them or
// queues them behind a sounding one. A click takes its sign from the button's caption, so the
// captions set by ShowLayout decide what plays; typed characters go through CharSymvol, whatever
// the layout. KeyDelay is the wait in milliseconds before a typed character is looked up.
std::int32_t KeyDelay = 0;

namespace {

// The member pointer picks the caption column; Button13 reads row 0, Button45 row 32.
void SetCaptions(TForm1 &form, const char *TKeyCaption::*layout)
{
    for (int key = FirstLetterKey; key <= LastLetterKey; ++key)
        form.Button(key)->setText(
            platform::fromWindows1251(KeypadCaptions[std::size_t(key - FirstLetterKey)].*layout));
}

} // namespace

void TForm1::PressSymvol(QPushButton *Sender)
{
    if (!FCopyCheck->keepsCopy())
        Memo1->setEnabled(false);
    const QString caption = Sender->text();
    const std::string symvol =
        caption.isEmpty() ? std::string() : std::string(1, platform::toWindows1251Char(caption[0]));
    PlaySymvol(symvol);
    Gauge1->setProgress(0);
    // The table has no Latin letters, so the call above plays nothing for them: Q becomes 0xD9
    // here and sounds --.- instead.
    if (!symvol.empty() && symvol[0] >= 'A' && symvol[0] <= 'Z')
        PlaySymvol(std::string(1, LatinSymvol(symvol[0])));
}

void TForm1::btnPointClick()
{
    Memo1->clearText();
    // PlaySymvol_1 adds no hints to the cleared editor.
    PlaySymvol_1("\xD2"); // Т
    PlaySymvol_1("\xD7"); // Ч
    PlaySymvol_1("\xCA"); // К
}

void TForm1::FormKeyPress(char Key)
{
    platform::services().clock->sleep(KeyDelay);
    if (const char symvol = CharSymvol(Key))
        PlaySymvol(std::string(1, symvol));
    Gauge1->setProgress(0);
}

void TForm1::BitBtn4Click()
{
    platform::services().beep->beep();
    Memo1->clearText();
    ShowLayout(true);
}

void TForm1::BitBtn3Click()
{
    platform::services().beep->beep();
    Memo1->clearText();
    ShowLayout(false);
}

void TForm1::ShowLayout(bool Latin)
{
    // Only the button for the other layout stays visible and enabled.
    if (Latin) {
        BitBtn4->setEnabled(false);
        BitBtn4->setVisible(false);
        BitBtn3->setEnabled(true);
        BitBtn3->setVisible(true);
        SetCaptions(*this, &TKeyCaption::Latin);
        BitBtn3->setFocusPolicy(Qt::FocusPolicy(BitBtn3->focusPolicy() | Qt::TabFocus));
    } else {
        BitBtn3->setVisible(false);
        BitBtn3->setEnabled(false);
        BitBtn4->setVisible(true);
        BitBtn4->setEnabled(true);
        SetCaptions(*this, &TKeyCaption::Cyrillic);
    }
}
