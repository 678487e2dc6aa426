#pragma once

// The copy check as the main window runs it: the option in the transmission menu, the groups
// of a checked transmission as they sound, the check of the editor's copy against them, the
// result and statistics windows, and the learner's record behind them.

#include "platform/Paths.h"
#include "record/Record.h"
#include "record/RecordRates.h"
#include "sound/Band.h"
#include "training/CopyCheck.h"
#include "training/CopyCheckHooks.h"
#include "training/TrainingSettings.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QAction;
class QTimer;
class QThread;
class TForm1;
class ResultWindow;
class StatisticsWindow;

class CopySession : public QObject, public training::CopyCheckHooks
{
    Q_OBJECT
public:
    // Adds its items to the window's transmission menu and reads the training options.
    explicit CopySession(TForm1 *form);
    ~CopySession() override;

    QAction *checkOption = nullptr; // "с проверкой приёма", remembered in Morse.ini
    QAction *checkCopy = nullptr;   // "Проверить приём", Ctrl+Return
    QAction *statisticsItem = nullptr; // "Статистика"

    // The record file, as the registry's paths name it when the session is made; a test may
    // put another here before the record is first used.
    QString recordPath = platform::recordPath();

    // Where the band conditions in force are read (the main window's), as each checked
    // transmission starts: a session keeps those it was sent through. Unset: none.
    void setBandConditions(std::function<sound::BandSettings()> read)
    {
        m_readBand = std::move(read);
    }

    // The conditions a session is sent through, as the record keeps them: none while off.
    static std::optional<record::BandConditions> conditionsOf(const sound::BandSettings &band);

    // While set, transmissions are not checked: a sound file being saved writes its groups into
    // the editor as with the check off.
    bool suspended = false;
    // While suspended: the groups of the passes that a later pass of the same transmission
    // cleared from the editor (Windows-1251), so that a key holds every pass.
    const std::string &clearedPasses() const { return m_clearedPasses; }

    // Transmission hooks. A start forgets the copy still to be checked; a group pass of a
    // checked transmission clears, enables and focuses the editor (the first pass only) and
    // returns true: its groups are then kept here and not written.
    void transmissionStarting() override;
    bool groupPassStarting(int listIndex) override;
    // A text pass of a checked transmission: holds the editor's text aside, clears, enables and
    // focuses the editor, and returns the text to send (Windows-1251); none when unchecked.
    std::optional<std::string> textPassStarting() override;
    // A drill's pass, as a group pass; the meanings go to the result window.
    bool drillPassStarting(const char *mode, std::vector<std::string> meanings) override;
    // Throws platform::Error when a checked text transmission would send more than
    // MaxTextSigns signs: no copy of a session.
    void checkTextLength() const override;
    static constexpr std::size_t MaxTextSigns = training::MaxCheckedSigns;
    void signSounded(char text, bool firstOfGroup) override; // text: the Windows-1251 sign
    void transmissionEnded() override;                       // the end, or a stop
    // The editor holds a copy being taken or waiting for its check: signs played from the
    // keypad or the keyboard then sound without writing hints over it.
    bool keepsCopy() const override
    {
        return (m_collecting && m_editorPrepared) || m_pending || m_checker != nullptr;
    }

    // Handlers.
    void checkOptionClick();
    void checkCopyClick();
    void statisticsClick();

    // What the last check found (tests, screenshots).
    const std::optional<training::CopyResult> &lastResult() const { return m_lastResult; }
    const std::vector<std::u32string> &sentGroups() const { return m_groups; }
    ResultWindow *resultWindow() const { return m_resultWindow; }
    StatisticsWindow *statisticsWindow() const { return m_statisticsWindow; }
    // The record, opened on first use; nullptr when it cannot be had (the learner is told).
    record::Record *openRecord();
    // The record as the weighted draw's source of error rates.
    training::ErrorRates *recordRates() { return &m_recordRates; }
    // How often a record that another program holds locked is tried again.
    static constexpr int RecordRetryMs = 2000;
    // A check of more signs than this, sent and copied together, runs off the window's thread.
    static constexpr std::size_t CheckAtOnceSigns = 4000;

private:
    void startIntegrityCheck(); // on a thread of its own, when the record is not yet open
    void storeSession(const record::Session &session);
    // The copy's check done: the editor, the result window and the record.
    void showChecked(training::CopyResult checked);
    // The result of a check run on its thread, once that ended; nothing when none runs.
    void takeChecked();
    void prepareEditor(); // the first pass of a checked transmission: the editor for the copy
    void tell(const QString &text); // a problem with the record, once per run
    void tellHowTheRecordOpened();  // in use, moved aside, newer, read-only
    // A record that was busy, or sessions kept for later: tried again until all is written.
    void retryRecordLater();
    void retryRecord();
    QString keptNote() const; // the result window's note for a session kept for later
    void showNote(const QString &name, const QString &text); // a box that does not block

    TForm1 *m_form; // owns this object
    training::TrainingSettings m_settings;
    bool m_collecting = false; // a checked transmission is running
    bool m_editorPrepared = false;
    bool m_pending = false; // a checked transmission ended; its copy is not yet checked
    std::vector<std::u32string> m_groups;
    std::optional<std::string> m_heldText; // the text a checked text pass sends
    std::string m_clearedPasses;
    int m_passes = 0; // group passes of this transmission
    std::set<QString> m_modes;
    bool m_drill = false;                // a drill's pass sent groups: no lesson's
    std::vector<std::string> m_meanings; // of a drill's groups, in order
    bool m_latin = false;
    QDateTime m_started;
    double m_startMs = 0, m_endMs = 0;
    int m_dotMs = 0;
    std::function<sound::BandSettings()> m_readBand;
    std::optional<record::BandConditions> m_band; // those of the transmission being checked
    std::optional<training::CopyResult> m_lastResult;
    QString m_checkedCopy; // the copy being checked, as the editor held it
    std::size_t m_checkedSentSigns = 0;
    std::unique_ptr<QThread> m_checker;   // a long copy's check
    training::CopyResult m_checkerResult; // written by m_checker, read once it has finished
    std::unique_ptr<record::Record> m_record;
    record::RecordRates m_recordRates{[this] { return recordPath; },
                                      [this] { return openRecord(); }};
    bool m_toldRecordProblem = false;
    QTimer *m_recordRetry = nullptr;                // a child of this object
    std::unique_ptr<QThread> m_integrityCheck;      // runs record::checkAndUpgrade once a run
    ResultWindow *m_resultWindow = nullptr;         // owned by the main window
    StatisticsWindow *m_statisticsWindow = nullptr; // owned by the main window
};
