#pragma once

// Platform services for the transmission benchmarks: a player that sounds nothing and keeps
// nothing, so a long run measures the program's own work and not the sound's length.

#include "platform/Services.h"
#include "platform/SoundPlayer.h"
#include "settings/Unit2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

class TSilentPlayer : public platform::SoundPlayer
{
public:
    void play(const std::uint8_t *, std::size_t, platform::PlayMode) override { ++FPlays; }
    void stop() override {}
    long FPlays = 0;
};

// The settings the transmission benchmarks run with: groups of 5 at a dot of dotMs, 1000 Hz,
// no warning signs before the groups.
inline void SetBenchSettings(TForm2 *form, const QString &dotMs)
{
    form->Edit1->setText(QStringLiteral("1000"));
    form->Edit2->setText(dotMs);
    form->ComboBox1->setCurrentText(QStringLiteral("3/1"));
    form->Edit3->setText(QStringLiteral("1"));
    form->Edit4->setText(QStringLiteral("2"));
    form->Edit5->setText(QStringLiteral("3"));
    form->Edit6->setText(QStringLiteral("1"));
    form->CheckBox1->setChecked(false);
    form->CheckBox2->setChecked(false);
}
