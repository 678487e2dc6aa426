// A transmission played live through the test sound server and the same transmission rendered
// to a file: the recording and the file hold the same signs with the same rhythm.

#include "Analyser.h"
#include "MorseDecoder.h"
#include "RealServices.h"
#include "render/RenderPlayer.h"
#include "settings/Unit2.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

class MemorySink : public render::SampleSink
{
public:
    void write(const std::int16_t *samples, std::size_t count) override
    {
        m_samples.insert(m_samples.end(), samples, samples + count);
    }
    void writeSilence(std::size_t count) override { m_samples.insert(m_samples.end(), count, 0); }
    std::vector<std::int16_t> m_samples;
};

struct Windows
{
    std::unique_ptr<TForm1> form1 = std::make_unique<TForm1>();
    std::unique_ptr<TForm2> form2 = std::make_unique<TForm2>();
    Windows(const std::string &text, const QString &dot)
    {
        Form2 = form2.get();
        form2->Edit1->setText(QStringLiteral("700"));
        form2->Edit2->setText(dot);
        form2->ComboBox1->setEditText(QStringLiteral("3/1"));
        form2->CheckBox1->setChecked(true);
        form2->CheckBox2->setChecked(true);
        form1->N13Click();
        form1->Memo1->setText(text);
    }
    ~Windows()
    {
        form1.reset();
        form2.reset();
        Form2 = nullptr;
    }
};

} // namespace

class LiveFileE2eTests : public QObject
{
    Q_OBJECT

private slots:
    void liveSoundsAsTheFile_data()
    {
        QTest::addColumn<QString>("dot");
        QTest::newRow("dot 30: whole samples") << "30";
        QTest::newRow("dot 25: waits of half samples") << "25";
    }
    void liveSoundsAsTheFile()
    {
        E2E_REQUIRE_SERVER();
        QFETCH(QString, dot);
        const std::string text = "\xCC\xC8\xD0 73, \xDD\xD5\xCE";
        MemorySink file;
        {
            platform::testing::TestServices beside;
            render::RenderPlayer player(file, 44100, 0);
            render::ScopedRenderServices services(player);
            Windows windows(text, dot);
            windows.form1->SpeedButton1Click();
        }
        std::optional<e2e::Recording> live;
        QString error;
        {
            e2e::RealServices real;
            Windows windows(text, dot);
            live = e2e::recordSink([&] { windows.form1->SpeedButton1Click(); }, &error);
        }
        QVERIFY2(live.has_value(), qPrintable(error));

        e2e::Recording rendered;
        rendered.rateHz = 44100;
        rendered.left = file.m_samples;
        const auto fileTones = e2e::findTones(rendered.left, 44100);
        const auto liveTones = e2e::findTones(live->left, 44100);
        const double dotMs = dot.toDouble();
        QCOMPARE(e2e::decodeMorse(liveTones, *live, dotMs, 5.5 * dotMs).text,
                 e2e::decodeMorse(fileTones, rendered, dotMs, 5.5 * dotMs).text);
        QCOMPARE(liveTones.size(), fileTones.size());
        double worstGap = 0, worstTone = 0;
        for (std::size_t i = 0; i < liveTones.size(); ++i) {
            worstTone = std::max(
                worstTone, std::abs(double(liveTones[i].length()) - double(fileTones[i].length())));
            if (i + 1 < liveTones.size())
                worstGap = std::max(worstGap,
                                    std::abs(double(liveTones[i + 1].onset - liveTones[i].offset) -
                                             double(fileTones[i + 1].onset - fileTones[i].offset)));
        }
        qInfo("%zu tones: worst tone %.0f samples, worst gap %.0f samples (%.3f ms) off the file's",
              liveTones.size(), worstTone, worstGap, worstGap * 1000.0 / 44100.0);
        QCOMPARE(worstTone, 0.0);
        // A quarter of a millisecond: 11 samples.
        QVERIFY(worstGap * 1000.0 / 44100.0 <= 0.25);
    }
};

QTEST_MAIN(LiveFileE2eTests)
#include "LiveFileE2eTests.moc"
