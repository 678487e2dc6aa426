// Saving a transmission as a sound file: the transmission the start button would play now,
// written by the rendering player instead of sounded.

#include "platform/Error.h"
#include "render/RenderPlayer.h"
#include "render/SoundFile.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressDialog>

#include <chrono>
#include <optional>

void TForm1::N14Click()
{
    SaveSoundDialog1.setSuffixFromFilter(true);
    if (!SaveSoundDialog1.execute(this))
        return;
    QString FileName = SaveSoundDialog1.fileName();
    if (!render::formatForPath(QFile::encodeName(FileName).toStdString()))
        FileName += QStringLiteral(".wav");
    const std::string Path = QFile::encodeName(FileName).toStdString();
    const std::string Name = FileName.toUtf8().toStdString();
    const std::uint32_t Rate = ToneSynth1->Quality() == tsHiQ ? 96000 : 44100;

    std::optional<render::SoundFile> File;
    try {
        File.emplace(Path, *render::formatForPath(Path), Rate);
    } catch (const render::FileError &) {
        throw platform::Error("Cannot create file " + Name);
    }
    // The groups are drawn from the time of day, as a transmission started now would draw them.
    render::RenderPlayer Player(*File, Rate, platform::services().clock->timeOfDayMs());

    QProgressDialog Progress(QStringLiteral("Запись звука в файл…"), QStringLiteral("Отмена"), 0,
                             100, this);
    Progress.setWindowTitle(QStringLiteral("Сохранить звук"));
    Progress.setWindowModality(Qt::ApplicationModal);
    Progress.setMinimumDuration(500);
    Progress.setMinimumWidth(380);
    Progress.setValue(0);
    bool Cancelled = false;
    auto Shown = std::chrono::steady_clock::now();
    Player.setHook([&] {
        const auto Now = std::chrono::steady_clock::now();
        if (Now - Shown < std::chrono::milliseconds(40))
            return;
        Shown = Now;
        Progress.setValue(Gauge1->percentDone());
        QCoreApplication::processEvents();
        if (Progress.wasCanceled() && !Cancelled) {
            Cancelled = true;
            btStopClick();
        }
    });

    try {
        try {
            render::ScopedRenderServices Services(Player);
            SpeedButton1Click();
        } catch (...) {
            // A save that failed on the way leaves the window at rest, as after a stop.
            btStopClick();
            throw;
        }
        if (Cancelled)
            File->discard();
        else
            File->commit();
    } catch (const render::FileError &Error) {
        File->discard();
        throw platform::Error(Error.kind() == render::FileError::Kind::Create
                                  ? "Cannot create file " + Name
                                  : std::string("Stream write error"));
    }
}
