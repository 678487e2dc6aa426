// The main window's side of the settings: loading Morse.ini on activation, showing the settings
// window from the menu, the training window's links to the main window.

#include "settings/Unit2.h"
#include "training/widgets/BandSheet.h"
#include "training/widgets/DrillsSheet.h"
#include "training/widgets/KeyingSheet.h"
#include "ui/LearnerPath.h"
#include "ui/OperatingDrills.h"
#include "ui/TrainingWindow.h"
#include "ui/Unit1.h"

#include "platform/ProfileFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

void TForm1::FormActivate()
{
    const QString FileName = SettingsFileName();
    if (!QFileInfo(FileName).isFile())
        return;
    const QString Section = QStringLiteral("Config");
    const QString Missing = QStringLiteral("4");
    {
        const platform::ProfileFile Ini(FileName);
        Form2->Edit2->setText(Ini.readString(Section, QStringLiteral("Long"), Missing));
        Form2->Edit1->setText(Ini.readString(Section, QStringLiteral("freg"), Missing));
        Form2->Edit3->setText(Ini.readString(Section, QStringLiteral("time_znak"), Missing));
        Form2->Edit6->setText(Ini.readString(Section, QStringLiteral("time_slow"), Missing));
        Form2->ComboBox1->setEditText(Ini.readString(Section, QStringLiteral("tire/tck"), Missing));
        Form2->Edit4->setText(Ini.readString(Section, QStringLiteral("group"), Missing));
        Form2->Edit5->setText(Ini.readString(Section, QStringLiteral("zn_group"), Missing));
        Form2->TabSheet7->Load(Ini);
        Form2->TabSheet8->Load(Ini);
        Form2->TabSheet9->load(Ini);
        FBand = Form2->TabSheet9->settings();
        Form2->TabSheet10->load(Ini);
        FKeying = Form2->TabSheet10->settings();
        Form2->TabSheet11->load(Ini);
        FDrills->radiogramGroups = Form2->TabSheet11->radiogramGroups();
        FDrills->radiogramCount = Form2->TabSheet11->radiogramCount();
    }
    // A copy being taken keeps the keys in the editor.
    if (FCopyCheck->keepsCopy())
        Memo1->setFocus();
    else
        Button(46)->setFocus();
}

void TForm1::N3Click()
{
    Form2->setWindowState(Form2->windowState() & ~Qt::WindowMinimized);
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

void TForm2::ConnectTraining()
{
    TrainingWindow1 = new TrainingWindow(TabSheet7, TabSheet8, TabSheet9, TabSheet10, TabSheet11,
                                         [this] { SaveTraining(); });
    if (Form1 != nullptr)
        Form1->FLearnerPath->connectSheet(TabSheet7);
    // The keyer and the transmissions read the rhythm from the main window; the speed on the
    // training tab is counted in it.
    connect(TabSheet8, &TRhythmSheet::optionsChanged, this,
            [this](const sound::RhythmOptions &Options) {
                TabSheet7->SetRhythm(Options);
                if (Form1 != nullptr)
                    Form1->FRhythm = Options;
            });
    // The band conditions too: the transmissions and the keyer sound through them.
    connect(TabSheet9, &training::BandSheet::changed, this, [this] {
        if (Form1 != nullptr)
            Form1->FBand = TabSheet9->settings();
    });
    // And the keying settings, for sending practice.
    connect(TabSheet10, &training::KeyingSheet::changed, this, [this] {
        if (Form1 != nullptr)
            Form1->FKeying = TabSheet10->settings();
    });
    // And what the radiogram drill sends.
    connect(TabSheet11, &training::DrillsSheet::changed, this, [this] {
        if (Form1 != nullptr) {
            Form1->FDrills->radiogramGroups = TabSheet11->radiogramGroups();
            Form1->FDrills->radiogramCount = TabSheet11->radiogramCount();
        }
    });
}

TForm2::~TForm2()
{
    delete TrainingWindow1;
}
