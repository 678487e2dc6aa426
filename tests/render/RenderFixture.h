#pragma once

// What the render tests and the live-against-file measurements share: a sink that keeps the
// samples, and the program's windows set up for one transmission.

#include "platform/testing/Doubles.h"
#include "render/RenderPlayer.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <memory>
#include <string>
#include <vector>

namespace renderfixture {

// Keeps every sample, and where each tone and each silence began.
class MemorySink : public render::SampleSink
{
public:
    struct Run
    {
        bool tone = false;
        std::size_t start = 0;
        std::size_t length = 0;
    };

    void write(const std::int16_t *samples, std::size_t count) override
    {
        m_runs.push_back({true, m_samples.size(), count});
        m_samples.insert(m_samples.end(), samples, samples + count);
    }
    void writeSilence(std::size_t count) override
    {
        if (count == 0)
            return;
        if (!m_runs.empty() && !m_runs.back().tone)
            m_runs.back().length += count;
        else
            m_runs.push_back({false, m_samples.size(), count});
        m_samples.insert(m_samples.end(), count, 0);
    }

    std::vector<std::int16_t> m_samples;
    std::vector<Run> m_runs;
};

// The settings of one transmission, as the settings window and the main window hold them.
struct Settings
{
    QString dot = "30", ratio = "3/1", frequency = "1000", signFactor = "1";
    int wave = 0; // radio item
    bool intro = false, end = false;
    int volume = 50;
    TTSResolution resolution = ts8Bit;
    TTSQuality quality = tsLoQ;
    QString mode = "text"; // text, digits, letters, mixed
    std::string text;      // Windows-1251
    QString groups = "2", size = "3";
    bool bothLayouts = false; // the layout buttons as at the program's start: two letter passes
};

// The program's windows with the settings applied; the services are the caller's.
struct Windows
{
    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>();
    std::unique_ptr<TForm2> form2 = std::make_unique<TForm2>();

    explicit Windows(const Settings &s)
    {
        Form2 = form2.get();
        form2->Edit1->setText(s.frequency);
        form2->Edit2->setText(s.dot);
        form2->Edit6->setText(s.signFactor);
        form2->Edit4->setText(s.groups);
        form2->Edit5->setText(s.size);
        form2->ComboBox1->setEditText(s.ratio);
        form2->RadioGroup1->setItemIndex(s.wave);
        form2->CheckBox1->setChecked(s.intro);
        form2->CheckBox2->setChecked(s.end);
        form1->TrackBar1->setValue(s.volume);
        form1->ToneSynth1->SetResolution(s.resolution);
        form1->ToneSynth1->SetQuality(s.quality);
        if (!s.bothLayouts)
            form1->BitBtn3Click(); // Cyrillic only
        if (s.mode == "text") {
            form1->N13Click();
            form1->Memo1->setText(s.text);
        } else if (s.mode == "digits") {
            form1->N10Click();
        } else if (s.mode == "letters") {
            form1->N11Click();
        } else {
            form1->N12Click();
        }
    }
    ~Windows()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
    }
};

// The transmission the settings describe, rendered at rateHz into memory; the registry's
// other services are test doubles.
inline void RenderToMemory(const Settings &s, MemorySink &sink, std::uint32_t rateHz = 44100,
                           std::int64_t timeOfDayMs = 0)
{
    platform::testing::TestServices beside;
    render::RenderPlayer player(sink, rateHz, timeOfDayMs);
    render::ScopedRenderServices services(player);
    Windows windows(s);
    windows.form1->SpeedButton1Click();
}

} // namespace renderfixture
