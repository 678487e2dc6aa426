// Random groups: the digit, letter and mixed passes.

#include "keying/GroupLists.h"
#include "platform/Codec1251.h"
#include "platform/Error.h"
#include "platform/Services.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QPushButton>

#include <string_view>

// Returns false only when CheckStop reports a stop, and SpeedButton1Click then drops the passes
// that would follow. Progress belongs to the caller, so its count runs on from one pass to the
// next, while a skipped pass leaves it as it was.
bool TForm1::GroupPass(int ListIndex, std::int32_t SignsPerGroup, std::int32_t Groups,
                       std::int32_t &Progress, const training::GroupOptions &Options)
{
    // The entries the sign set leaves, and in a mixed pass the marks it names; a pass with
    // none left is skipped whole.
    const training::GroupDraw Draw(GroupLists.at(std::size_t(ListIndex)), Options,
                                   GroupExtras(std::size_t(ListIndex)));
    if (Draw.empty())
        return true;
    platform::Services &services = platform::services();
    // A checked transmission keeps its groups for the copy check instead of writing them.
    const bool Checked = FCopyCheck->groupPassStarting(ListIndex);
    if (!Checked)
        Memo1->clearText();
    for (std::int32_t group = 0; group < Groups; ++group) {
        services.random->randomize();
        for (std::int32_t sign = 0; sign < SignsPerGroup; ++sign) {
            if (CheckStop())
                return false;
            // The gauge takes the count before it goes up: 10 groups of 5 signs give a maximum of
            // 49, and the first pass shows 0 to 49.
            Gauge1->setProgress(Progress);
            Progress = static_cast<std::int32_t>(static_cast<std::uint32_t>(Progress) + 1u);
            const TGroupEntry &Entry = Draw.next(*services.random);
            // Symvol is what gets keyed and Text is what gets written or checked, so the two
            // fields of an entry must not be swapped.
            PlaySymvol_1(std::string_view(&Entry.Symvol, 1));
            if (Checked)
                FCopyCheck->signSounded(Entry.Text, sign == 0);
            else
                Memo1->appendText(std::string_view(&Entry.Text, 1));
        }
        if (!Checked)
            Memo1->appendText("  ");
        services.pump->processEvents();
        PauseGroup(1);
    }
    return true;
}

void TForm1::CheckGroupSigns(const training::SignSet &Signs) const
{
    // Refuse always throws, so the first mode that fails ends the check.
    const auto Refuse = [&Signs](const QString &Mode) {
        throw platform::Error(QStringLiteral("В наборе знаков «%1» нет ни одного знака режима "
                                             "«%2»: передача не начата.")
                                  .arg(platform::fromWindows1251(Signs.text()), Mode)
                                  .toStdString());
    };
    const bool Cyrillic = !BitBtn4->isHidden(), Latin = !BitBtn3->isHidden();
    const auto Empty = [&Signs](TGroupList List) {
        return !training::keepsAny(GroupLists[List], Signs);
    };
    if (N10->isChecked() && Empty(glDigits))
        Refuse(N10->text());
    // One shown layout with signs left is enough: with both shown and only Latin letters in the
    // set, the mode passes.
    if (N11->isChecked() && (!Cyrillic || Empty(glCyrillic)) && (!Latin || Empty(glLatin)))
        Refuse(N11->text());
    // An empty set counts as naming no marks, which leaves the verdict to the two lists.
    const bool NoMarks = Signs.empty() || !training::keepsAny(GroupMarks, Signs);
    if (N12->isChecked() && NoMarks && (!Cyrillic || Empty(glMixedCyrillic)) &&
        (!Latin || Empty(glMixedLatin)))
        Refuse(N12->text());
}
