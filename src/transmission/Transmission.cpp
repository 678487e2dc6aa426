// Transmission control: the start, pause and stop buttons, the check made before every sign and
// the transmission-mode menu.

#include "transmission/Transmission.h"
#include "keying/GroupLists.h"
#include "platform/Services.h"
#include "platform/StrToInt.h"
#include "settings/Unit2.h"
#include "sound/Rhythm.h"
#include "ui/OperatingDrills.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cstdint>
#include <optional>

std::int32_t GroupPause = 0;

const QColor clRunning(255, 0, 0);

namespace {

// 32-bit products and sums of the pause values wrap around, as the settings fields accept any
// integer.
std::int32_t Mul32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t Add32(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Releases the pause button however the start handler leaves: no click handler runs and
// FPaused keeps its value.
class TPauseRelease
{
public:
    explicit TPauseRelease(QToolButton *button) : FButton(button) {}
    ~TPauseRelease() { FButton->setChecked(false); }
    TPauseRelease(const TPauseRelease &) = delete;
    TPauseRelease &operator=(const TPauseRelease &) = delete;

private:
    QToolButton *FButton;
};

} // namespace

void TForm1::SpeedButton1Click()
{
    // The signs the groups draw from; a set that leaves the mode nothing starts nothing.
    const training::GroupOptions Options = Form2->TabSheet7->GroupOptions();
    CheckGroupSigns(Options.signs);
    // A drill's material, drawn before anything starts: a list that can't be used starts nothing.
    const std::optional<training::material::Kind> Drill = FDrills->checked();
    const training::material::Drawn Drawn = FDrills->drawNow();
    FCopyCheck->checkTextLength();
    const TTransmissionUnderWay UnderWay(FTransmitting);
    SetFontColor(SpeedButton1, clRunning);
    std::optional<sound::ScopedBand> Band;
    Gauge1->show();
    Memo1->setEnabled(false);
    CheckBox1->setEnabled(false);
    CheckBox2->hide();
    CheckBox3->hide();
    {
        TPauseRelease release(SpeedButton2);
        FStopped = false;
        FCopyCheck->transmissionStarting();
        const std::int32_t SignsPerGroup = platform::strToInt(Form2->Edit5->text());
        const std::int32_t Groups = platform::strToInt(Form2->Edit4->text());
        Gauge1->setMaxValue(Add32(Mul32(SignsPerGroup, Groups), -1));
        std::int32_t Progress = 0;
        DotTime = platform::strToInt(Form2->Edit2->text());
        GroupPause = Mul32(platform::strToInt(Form2->Edit6->text()), Mul32(6, DotTime));
        FPlainPause = FRhythm.plain();
        if (!FPlainPause)
            FGroupPauseMs = double(platform::strToInt(Form2->Edit6->text())) *
                            sound::gapsFor(DotTime, DashDots(), FRhythm).groupPauseMs;
        KeyDelay = Mul32(platform::strToInt(Form2->Edit3->text()), DotTime);
        // The whole transmission, its end signal too, as one stream through the band conditions.
        Band.emplace(platform::services().sound, FBand, BandSignalNow(),
                     std::uint64_t(platform::services().clock->timeOfDayMs()));

        if (Form2->CheckBox1->isChecked()) {
            for (int i = 0; i < 3; ++i)
                PlaySymvol_1("\xC6"); // Ж
            PauseGroup(2);
        }

        if (N13->isChecked() && !TextPass())
            return;
        if (Drill && !DrillPass(Drawn, training::material::kindName(*Drill)))
            return;
        if (N10->isChecked() && !GroupPass(glDigits, SignsPerGroup, Groups, Progress, Options))
            return;
        // The layout toggles are tested one by one when each pass is reached; before the first
        // click on either both are shown and both passes run.
        if (N11->isChecked()) {
            if (!BitBtn4->isHidden() &&
                !GroupPass(glCyrillic, SignsPerGroup, Groups, Progress, Options))
                return;
            if (!BitBtn3->isHidden() &&
                !GroupPass(glLatin, SignsPerGroup, Groups, Progress, Options))
                return;
        }
        if (N12->isChecked()) {
            if (!BitBtn4->isHidden() &&
                !GroupPass(glMixedCyrillic, SignsPerGroup, Groups, Progress, Options))
                return;
            if (!BitBtn3->isHidden() &&
                !GroupPass(glMixedLatin, SignsPerGroup, Groups, Progress, Options))
                return;
        }
    }

    if (Form2->CheckBox2->isChecked()) {
        PauseGroup(2);
        PlaySymvol_1("\xC0"); // А
        PlaySymvol_1("\xD0"); // Р
    }

    Gauge1->setProgress(0);
    Gauge1->hide();
    SetFontColor(SpeedButton1, CaptionLime);
    CheckBox1->setEnabled(true);
    CheckBox2->show();
    CheckBox3->show();
    FCopyCheck->transmissionEnded();
}

void TForm1::ListenToBand(const sound::BandSettings &Settings)
{
    if (FTransmitting > 0 || FSounding > 0)
        return;
    const sound::BandSettings Kept = FBand;
    FBand = Settings;
    FBand.on = true;
    try {
        platform::Services &services = platform::services();
        const sound::ScopedBand Band(services.sound, FBand, BandSignalNow(),
                                     std::uint64_t(services.clock->timeOfDayMs()));
        const double Until = services.clock->nowMs() + 5000;
        while (services.clock->nowMs() < Until)
            PlaySymvol_1("\xC6"); // Ж
    } catch (...) {
        FBand = Kept;
        throw;
    }
    FBand = Kept;
}

void TForm1::btPause()
{
    CheckDelay();
    SetFontColor(SpeedButton2, clRunning);
}

void TForm1::CheckDelay()
{
    FPaused = SpeedButton2->isChecked();
}

void TForm1::btStopClick()
{
    FPaused = false;
    SetFontColor(SpeedButton2, CaptionLime);
    SetFontColor(SpeedButton1, CaptionLime);
    FStopped = true;
    Gauge1->setProgress(0);
    Gauge1->hide();
    CheckBox1->setEnabled(true);
    CheckBox2->show();
    CheckBox3->show();
    Memo1->setEnabled(true);
    FCopyCheck->transmissionEnded();
}

void TForm1::PauseGroup(std::int32_t Count)
{
    platform::Clock &clock = *platform::services().clock;
    if (FPlainPause)
        clock.sleep(Mul32(Count, GroupPause));
    else
        clock.sleepFor(double(Count) * FGroupPauseMs);
}

bool TForm1::CheckStop()
{
    if (FStopped)
        return true;
    platform::EventPump &pump = *platform::services().pump;
    pump.processEvents();
    // While paused, wait for the next event instead of spinning, so a paused transmission
    // costs next to no processor time and still reacts to the buttons at once.
    while (FPaused && !FStopped)
        pump.waitForEvents(PauseWaitMs);
    SetFontColor(SpeedButton2, CaptionLime);
    return FStopped;
}

void TForm1::N10Click()
{
    N10->setChecked(true);
    N11->setChecked(false);
    N12->setChecked(false);
    N13->setChecked(false);
}

void TForm1::N11Click()
{
    N10->setChecked(false);
    N11->setChecked(true);
    N12->setChecked(false);
    N13->setChecked(false);
}

void TForm1::N12Click()
{
    N10->setChecked(false);
    N11->setChecked(false);
    N12->setChecked(true);
    N13->setChecked(false);
}

void TForm1::N13Click()
{
    N10->setChecked(false);
    N11->setChecked(false);
    N12->setChecked(false);
    N13->setChecked(true);
}
