// Random groups: the digit, letter and mixed passes.

#include "keying/GroupLists.h"
#include "platform/Services.h"
#include "ui/CopySession.h"
#include "ui/Unit1.h"

#include <string_view>

bool TForm1::GroupPass(int ListIndex, std::int32_t SignsPerGroup, std::int32_t Groups,
                       std::int32_t &Progress)
{
    const std::span<const TGroupEntry> List = GroupLists.at(std::size_t(ListIndex));
    platform::Services &services = platform::services();
    // A checked transmission keeps its groups for the copy check instead of writing them.
    const bool Checked = FCopySession->groupPassStarting(ListIndex);
    if (!Checked)
        Memo1->clearText();
    for (std::int32_t group = 0; group < Groups; ++group) {
        services.random->randomize();
        for (std::int32_t sign = 0; sign < SignsPerGroup; ++sign) {
            if (CheckStop())
                return false;
            Gauge1->setProgress(Progress);
            Progress = static_cast<std::int32_t>(static_cast<std::uint32_t>(Progress) + 1u);
            const TGroupEntry &Entry = List[services.random->random(std::uint32_t(List.size()))];
            PlaySymvol_1(std::string_view(&Entry.Symvol, 1));
            if (Checked)
                FCopySession->signSounded(Entry.Text, sign == 0);
            else
                Memo1->appendText(std::string_view(&Entry.Text, 1));
        }
        if (!Checked)
            Memo1->appendText("  ");
        services.pump->processEvents();
        services.clock->sleep(GroupPause);
    }
    return true;
}
