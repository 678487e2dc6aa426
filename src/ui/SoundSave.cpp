// Saving a transmission as a sound file: the transmission the start button would play now,
// written by the rendering player instead of sounded, with its key (what it leaves in the
// editor) in a text file beside it and in the sound file's comment tag.

#include "platform/Error.h"
#include "render/KeyedRender.h"
#include "render/RenderPlayer.h"
#include "render/SoundFile.h"
#include "ui/CopySession.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressDialog>

#include <chrono>
#include <optional>

namespace {

// Holds the copy check off while a sound file is rendered, however the render ends.
class TCopyCheckPause
{
public:
    explicit TCopyCheckPause(CopySession &Session) : FSession(Session), FWas(Session.suspended)
    {
        FSession.suspended = true;
    }
    ~TCopyCheckPause() { FSession.suspended = FWas; }
    TCopyCheckPause(const TCopyCheckPause &) = delete;
    TCopyCheckPause &operator=(const TCopyCheckPause &) = delete;

private:
    CopySession &FSession;
    bool FWas;
};

// Thrown by the progress hook once Cancel was pressed: the render ends where it stands, also
// inside a long pause.
struct TSaveCancelled
{
};

// A length of sound in the window's words: "31 ч 12 мин", "24 ч", "5 мин 3 с".
std::string RussianDuration(std::uint64_t Ms)
{
    return render::durationText(Ms, {"ч", "мин", "с"});
}

} // namespace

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

    // A FIFO or a device under the name is a reader's, not a file to put the sound in place of.
    if (render::holdsOtherThanAFile(Path))
        throw platform::Error("Нельзя записать звук в " + Name + ": это не обычный файл");
    std::optional<render::SoundFile> File;
    try {
        File.emplace(Path, *render::formatForPath(Path), Rate);
    } catch (const render::FileError &) {
        throw platform::Error("Cannot create file " + Name);
    }
    // The groups are drawn from the time of day, as a transmission started now would draw them.
    const std::int64_t TimeOfDayMs = platform::services().clock->timeOfDayMs();

    QProgressDialog Progress(QStringLiteral("Запись звука в файл…"), QStringLiteral("Отмена"), 0,
                             100, this);
    Progress.setWindowTitle(QStringLiteral("Сохранить звук"));
    Progress.setWindowModality(Qt::ApplicationModal);
    Progress.setMinimumDuration(500);
    Progress.setMinimumWidth(380);
    Progress.setValue(0);
    auto Shown = std::chrono::steady_clock::now();
    std::optional<render::RenderPass> Labelled;
    const auto Hook = [&](render::RenderPass Pass, const render::RenderPlayer &Player) {
        const auto Now = std::chrono::steady_clock::now();
        if (Now - Shown < std::chrono::milliseconds(40))
            return;
        Shown = Now;
        if (Labelled != Pass) {
            Labelled = Pass;
            Progress.setLabelText(Pass == render::RenderPass::Key
                                      ? QStringLiteral("Подготовка ключа…")
                                      : QStringLiteral("Запись звука в файл…"));
        }
        const int Planned = Player.plannedPercent();
        Progress.setValue(Planned >= 0 ? Planned : Gauge1->percentDone());
        QCoreApplication::processEvents();
        if (Progress.wasCanceled()) {
            if (!FStopped)
                btStopClick();
            throw TSaveCancelled{};
        }
    };
    const render::KeyedTransmission Transmission{
        [this] { SpeedButton1Click(); }, [this] { return FStopped; },
        [this] { return render::keyText(FCopySession->clearedPasses() + Memo1->text()); }};

    std::optional<std::string> Key;
    try {
        try {
            // The key is the editor's text: the groups are written there, not kept for a check.
            TCopyCheckPause Pause(*FCopySession);
            Key = render::renderKeyed(*File, Rate, TimeOfDayMs, Transmission, Hook);
        } catch (const TSaveCancelled &) {
            // The hook stopped the transmission before it ended the render.
            Key.reset();
        } catch (...) {
            // A save that failed on the way leaves the window at rest, as after a stop.
            btStopClick();
            throw;
        }
        if (!Key)
            File->discard();
        else
            File->commit();
    } catch (const render::LengthError &Error) {
        File->discard();
        throw platform::Error("Звук длился бы " + RussianDuration(Error.soundMs()) + ", а в файл " +
                              Name + " можно записать не больше " +
                              RussianDuration(Error.limitMs()) + ". Файл не записан.");
    } catch (const render::FileError &Error) {
        File->discard();
        throw platform::Error(Error.kind() == render::FileError::Kind::Create
                                  ? "Cannot create file " + Name
                                  : std::string("Stream write error"));
    }
    if (!Key)
        return;

    // The sound file stays when its key cannot be written beside it.
    const std::string KeyPath = render::keyPathFor(Path);
    std::string Why;
    if (!render::writeAtomically(KeyPath, render::keyFileText(*Key), Why))
        throw platform::Error(
            "Звук сохранён в файл " + Name + ", но ключ не удалось записать в файл " +
            QFile::decodeName(QByteArray::fromStdString(KeyPath)).toStdString() + ": " + Why);
}
