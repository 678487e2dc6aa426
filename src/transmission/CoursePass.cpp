// An audio lesson's pass: each item as Morse, a pause, its answer spoken, a pause, and on
// request the Morse again.

#include "keying/SymvolTable.h"
#include "platform/Services.h"
#include "render/Course.h"
#include "sound/Band.h"
#include "transmission/Transmission.h"
#include "ui/Unit1.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

bool TForm1::CoursePass(const render::CoursePlan &Plan)
{
    const std::vector<render::CourseItem> &Items = Plan.items;
    const std::vector<std::vector<std::uint8_t>> &Answers = Plan.answers;
    const render::CoursePauses &Pauses = Plan.pauses;
    platform::Services &services = platform::services();
    const TTransmissionUnderWay UnderWay(FTransmitting);
    Gauge1->setMaxValue(std::max(int(Items.size()) - 1, 0));
    Memo1->clearText();
    // Each sending of an item is one stream through the band conditions, its signs' gaps too;
    // the answer is spoken in the clear.
    const auto SendItem = [this, &services](const std::string &Sent) {
        const sound::ScopedBand Band(services.sound, FBand, BandSignalNow(),
                                     std::uint64_t(services.clock->timeOfDayMs()));
        for (const char Character : Sent) {
            if (CheckStop())
                return false;
            const char Symvol = ItemSymvol(Character);
            if (Symvol != 0)
                PlaySymvol_1(std::string_view(&Symvol, 1));
        }
        return true;
    };
    for (std::size_t i = 0; i < Items.size(); ++i) {
        Gauge1->setProgress(int(i));
        if (!SendItem(Items[i].sent))
            return false;
        services.clock->sleepFor(Pauses.beforeAnswerMs);
        if (i < Answers.size() && !Answers[i].empty())
            services.sound->play(Answers[i].data(), Answers[i].size(), platform::PlayMode::Sync);
        services.clock->sleepFor(Pauses.afterAnswerMs);
        if (Pauses.repeat) {
            if (!SendItem(Items[i].sent))
                return false;
            services.clock->sleepFor(Pauses.afterAnswerMs);
        }
        // The key: the items, one a line.
        Memo1->appendText(Items[i].sent);
        Memo1->appendText("\r\n");
        services.pump->processEvents();
    }
    return true;
}
