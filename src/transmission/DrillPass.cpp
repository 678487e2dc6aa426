// A drill's transmission: the material drawn for it, group by group.

#include "keying/SymvolTable.h"
#include "platform/Services.h"
#include "ui/Unit1.h"

#include <algorithm>
#include <string_view>

// Returns false as soon as a stop is asked for, leaving the rest unsent, and true after the last
// group.
bool TForm1::DrillPass(const training::material::Drawn &Drawn, const char *Mode)
{
    platform::Services &services = platform::services();
    // A checked transmission keeps its groups for the copy check instead of writing them.
    const bool Checked = FCopyCheck->drillPassStarting(Mode, Drawn.meanings);
    if (!Checked)
        Memo1->clearText();
    std::int32_t Signs = 0;
    for (const std::string &Group : Drawn.groups)
        Signs += std::int32_t(Group.size());
    // Progress counts from 0, so two groups of five characters give a maximum of 9.
    Gauge1->setMaxValue(std::max(Signs - 1, 0));
    std::int32_t Progress = 0;
    for (std::size_t g = 0; g < Drawn.groups.size(); ++g) {
        const std::string &Group = Drawn.groups[g];
        bool First = true;
        for (const char Character : Group) {
            if (CheckStop())
                return false;
            // Characters without a sign move the gauge too, as they were counted in the total.
            Gauge1->setProgress(Progress++);
            const char Symvol = CharSymvol(Character);
            if (Symvol == 0)
                continue;
            PlaySymvol_1(std::string_view(&Symvol, 1));
            if (Checked)
                FCopyCheck->signSounded(Character, First);
            else
                Memo1->appendText(std::string_view(&Character, 1));
            // Cleared only after a sounded sign, so a skipped character at the start doesn't take
            // the group's first mark from the next one.
            First = false;
        }
        if (!Checked) {
            // breaks holds indexes of groups that end a line; the others are followed by two
            // spaces.
            const bool Break =
                std::find(Drawn.breaks.begin(), Drawn.breaks.end(), g) != Drawn.breaks.end();
            Memo1->appendText(Break ? "\r\n" : "  ");
        }
        services.pump->processEvents();
        PauseGroup(1);
    }
    return true;
}
