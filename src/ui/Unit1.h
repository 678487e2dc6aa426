#pragma once

#include "platform/widgets/FileChooser.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/Memo.h"
#include "sound/Band.h"
#include "sound/Rhythm.h"
#include "tonesynth/ToneSynth.h"
#include "training/CopyCheckHooks.h"
#include "training/Draw.h"
#include "training/KeyingSettings.h"
#include "training/material/Material.h"

#include <QColor>
#include <QMainWindow>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAction;
struct TSymvolRec;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolButton;
class CopySession;
class OperatingDrills;
namespace render {
struct CoursePlan;
struct KeyedTransmission;
} // namespace render
class CallRacePractice;
class RecognitionPractice;
class LearnerPath;
class SendingPractice;

// Dot length in milliseconds as last read from the settings; 0 at start.
extern std::int32_t DotTime;
// The dash's length in dots of the settings window's ratio, for the rhythm's gaps; a ratio that
// is none of the four counts as three (keying/Keyer.cpp).
double DashDots();
// Pause after a group or a space, milliseconds; computed at every transmission start.
extern std::int32_t GroupPause;
// Wait before a typed key plays, milliseconds; computed at every transmission start.
extern std::int32_t KeyDelay;

// The main window. Its handlers live in the folders of their subsystems: the keyer and keypad
// in keying/, transmissions in transmission/, the settings load in settings/, documents and
// the About window here.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls (owned by the window through Qt's parent chain).
    QMenuBar *MainMenu1 = nullptr;
    QMenu *N1 = nullptr; // "&Текст"
    QAction *N5 = nullptr, *N6 = nullptr, *N7 = nullptr, *N8 = nullptr, *N9 = nullptr;
    QAction *N14 = nullptr; // "Сохранить звук…", after the menu's own items
    QAction *N15 = nullptr; // "Сохранить урок…"
    QMenu *N2 = nullptr;    // "&Передача"
    QAction *N10 = nullptr, *N11 = nullptr, *N12 = nullptr, *N13 = nullptr;
    QAction *N3 = nullptr, *N4 = nullptr;
    QFrame *Panel1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusBar1Panel = nullptr; // the status bar's one panel: the hint text, centred
    platform::Memo *Memo1 = nullptr;
    platform::Gauge *Gauge1 = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr;
    QSlider *TrackBar1 = nullptr;
    QPushButton *BitBtn3 = nullptr, *BitBtn4 = nullptr;
    // The keypad: Button(1) .. Button(46), object names "Button1" .. "Button46".
    QPushButton *Button(int n) const { return FButtons.at(n - 1); }

    std::unique_ptr<TToneSynth> ToneSynth1;

    // Captions of the transmission buttons, and their colour at rest. A caption's colour is the
    // button palette's ButtonText; SetFontColor changes it.
    static const QString StartCaption, PauseCaption, StopCaption;
    static const QColor CaptionLime;
    static void SetFontColor(QWidget *Control, const QColor &Color);

    // The document dialogs (ui/Documents.cpp); each offers the name chosen in it last time.
    platform::FileDialog OpenDialog1{
        platform::FileDialogKind::Open,
        QStringLiteral("файлы с кодом  Морзе(*.tkn)|*.tkn|все файлы...|*.*")};
    platform::FileDialog SaveDialog1{platform::FileDialogKind::Save,
                                     QStringLiteral("файлы с кодом Морзе (*.tkn)|*.tkn"),
                                     QStringLiteral("текст1.tkn")};
    // The sound-file dialog (ui/SoundSave.cpp).
    platform::FileDialog SaveSoundDialog1{
        platform::FileDialogKind::Save,
        QStringLiteral("звук WAV (*.wav)|*.wav|звук FLAC (*.flac)|*.flac|"
                       "звук Ogg Vorbis (*.ogg)|*.ogg|звук MP3 (*.mp3)|*.mp3"),
        QStringLiteral("передача1.wav")};
    // The audio lesson's dialog.
    platform::FileDialog SaveLessonDialog1{
        platform::FileDialogKind::Save,
        QStringLiteral("звук MP3 (*.mp3)|*.mp3|звук Ogg Vorbis (*.ogg)|*.ogg|"
                       "звук WAV (*.wav)|*.wav|звук FLAC (*.flac)|*.flac"),
        QStringLiteral("урок1.mp3")};

    // The copy check, its menu items and its windows (ui/CopySession.cpp); owned by the window.
    CopySession *FCopySession = nullptr;
    // The same session as the transmission and keying code reach it.
    training::CopyCheckHooks *FCopyCheck = nullptr;
    // The way into the course, the remembered mode and layout, the transmission's keyboard
    // items (ui/LearnerPath.cpp); owned by the window.
    LearnerPath *FLearnerPath = nullptr;
    // Sending practice: its menu item, window and results (ui/SendingPractice.cpp); owned by the
    // window.
    SendingPractice *FSendingPractice = nullptr;
    // The operating drills as transmission modes after the four (ui/OperatingDrills.cpp); owned
    // by the window.
    OperatingDrills *FDrills = nullptr;
    // The callsign race: its menu item and window (ui/CallRacePractice.cpp); owned by the window.
    CallRacePractice *FCallRace = nullptr;
    // "Узнавание": its menu item and window (ui/RecognitionPractice.cpp); owned by the window.
    RecognitionPractice *FRecognition = nullptr;

    // Transmission requests polled before every sign.
    bool FStopped = false;
    bool FPaused = false;
    // Transmissions under way, paused ones too: a start handler or a lesson's pass that has
    // not returned.
    int FTransmitting = 0;
    // The group pause of the transmission in progress in a rhythm other than the plain one, ms
    // (GroupPause holds the plain one's), and whether it started in the plain rhythm.
    double FGroupPauseMs = 0;
    bool FPlainPause = true;

    // Keyer (keying/Keyer.cpp). A sign is a text of one Windows-1251 character.
    // The dot a practice sends at instead of the settings window's, ms; 0: the settings' own.
    // Set for one sending (the callsign race's speed), so that the settings stay as they are.
    std::int32_t FDotOverride = 0;
    // The dot the keyer sounds now: the override, else the settings window's.
    std::int32_t DotNow() const;
    // How long after its last element's end PlaySymvol_1 returns: the sign's closing gap at the
    // dot last sounded, in the rhythm now, ms.
    double ClosingGapMs() const;
    void play_tochki();
    void play_tire();
    void PlaySymvol(std::string_view Symvol);
    void PlaySymvol_1(std::string_view Symvol);
    // Signs sounding now (a transmission's sign may sound inside a key's message step), and the
    // keys pressed meanwhile: each plays, in the order pressed, after the closing gap of the
    // sign it was pressed in, so that keys typed ahead stay signs of their own.
    int FSounding = 0;
    std::deque<std::string> FTypedAhead;
    void PlayTypedAhead();
    void PlaySymvolNow(const TSymvolRec &Rec); // with hints, whatever sounds
    // The rhythm beyond the settings window's fields: spacing, Farnsworth spacing, the tones'
    // edges (sound/Rhythm.h); handed in by the training window's rhythm tab. Plain: the rhythm
    // the keyer and the transmissions always had.
    sound::RhythmOptions FRhythm;
    // How much longer than its element the tone last played sounds, ms, for its shaped edges;
    // the gap after it is that much shorter. 0 without a shaping player (sound::EdgeShaper).
    std::int32_t FToneExtra = 0;
    // Band conditions (sound/Band.h), handed in by the training window's band tab: while on, a
    // transmission and a sign sound as one stream through them. Off: the tones as they are.
    sound::BandSettings FBand;
    // How the learner keys for sending practice (training/KeyingSettings.h), handed in by the
    // training window's keying tab at every load and change.
    training::KeyingSettings FKeying;
    // What the conditions' receiver listens to now: the tone, its keyed level and the dot; read
    // from the settings only while the conditions are on.
    sound::BandSignal BandSignalNow() const;
    // Five seconds of the conditions given, on: Ж after Ж at the settings' speed through them
    // (the band tab's "Прослушать"; transmission/Transmission.cpp). Nothing while a transmission
    // is under way or a sign sounds: that stream is the one being copied.
    void ListenToBand(const sound::BandSettings &Settings);

    // Keypad, keyboard, layout switch (keying/Keypad.cpp).
    void PressSymvol(QPushButton *Sender);
    void btnPointClick();
    void FormKeyPress(char Key); // a Windows-1251 character
    void BitBtn4Click();
    void BitBtn3Click();
    // Shows one layout: its toggle, its captions; no beep, the editor untouched.
    void ShowLayout(bool Latin);

    // Transmission (transmission/).
    void SpeedButton1Click();
    void btPause();
    void CheckDelay();
    void btStopClick();
    bool CheckStop();
    // Count group pauses of the transmission in progress, in its rhythm.
    void PauseGroup(std::int32_t Count);
    void N10Click();
    void N11Click();
    void N12Click();
    void N13Click();

    // Settings (settings/Settings.cpp).
    void FormActivate();
    void N3Click();

    // Documents and the About window (ui/Documents.cpp, ui/Unit4.cpp).
    void N5Click();
    void N6Click();
    void N7Click();
    void N9Click();
    void N4Click();
    void N14Click(); // "Сохранить звук…" (ui/SoundSave.cpp)
    // An audio lesson's items, answers and pauses (transmission/CoursePass.cpp); false when
    // stopped.
    bool CoursePass(const render::CoursePlan &Plan);
    void N15Click(); // "Сохранить урок…": an audio lesson with spoken answers (ui/SoundSave.cpp)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();  // ui/Layout.cpp
    void ConnectHandlers(); // ui/Unit1.cpp
    // The status bar shows the hint under the mouse only while the program is idle: the
    // event loop waits for input and no handler is running.
    void ShowIdleHint();
    QString FIdleHint;
    bool FIdleHintPending = false;
    // Transmission bodies (transmission/): false when CheckStop ended the transmission.
    bool GroupPass(int ListIndex, std::int32_t SignsPerGroup, std::int32_t Groups,
                   std::int32_t &Progress, const training::GroupOptions &Options);
    // Throws when the sign set leaves nothing to draw in every pass of the checked mode.
    void CheckGroupSigns(const training::SignSet &Signs) const;
    bool TextPass();
    // The sound-file dialog's choice with its extension, none when cancelled; and the render of
    // a transmission into that file with its key beside it (ui/SoundSave.cpp).
    std::optional<QString> ChooseSoundFile(platform::FileDialog &Dialog);
    void RenderToFile(const QString &FileName, const QString &Title,
                      const render::KeyedTransmission &Transmission);
    // A drill's material (transmission/DrillPass.cpp); mode: its name in the record.
    bool DrillPass(const training::material::Drawn &Drawn, const char *Mode);

    std::array<QPushButton *, 46> FButtons{};
};

extern TForm1 *Form1;
