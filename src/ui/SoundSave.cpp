// Saving a transmission as a sound file: the transmission the start button would play now,
// written by the rendering player instead of sounded, with its key (what it leaves in the
// editor) in a text file beside it and in the sound file's comment tag.

#include "platform/Error.h"
#include "platform/Services.h"
#include "platform/StrToInt.h"
#include "render/Course.h"
#include "render/KeyedRender.h"
#include "render/RenderPlayer.h"
#include "render/SoundFile.h"
#include "settings/TrainingSheet.h"
#include "settings/Unit2.h"
#include "speech/Speech.h"
#include "ui/CopySession.h"
#include "ui/OperatingDrills.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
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

// The one speech synthesiser of the process, started when first needed.
speech::Speaker &TheSpeaker()
{
    static speech::Speaker Speaker;
    return Speaker;
}

// A length of sound in the window's words: "31 ч 12 мин", "24 ч", "5 мин 3 с".
std::string RussianDuration(std::uint64_t Ms)
{
    return render::durationText(Ms, {"ч", "мин", "с"});
}

} // namespace

void TForm1::N14Click()
{
    const std::optional<QString> FileName = ChooseSoundFile(SaveSoundDialog1);
    if (!FileName)
        return;
    RenderToFile(
        *FileName, QStringLiteral("Сохранить звук"),
        {[this] { SpeedButton1Click(); }, [this] { return FStopped; },
         [this] { return render::keyText(FCopySession->clearedPasses() + Memo1->text()); }});
}

void TForm1::N15Click()
{
    // What the lesson holds, and its answers spoken, before a file is asked for: a lesson that
    // can't be made is said at once. Its items are those of the drill checked (calls, words) or
    // signs, of the training tab's lesson, as many as the settings' groups.
    render::CourseRequest Request;
    const std::optional<training::material::Kind> Drill = FDrills->checked();
    Request.kind = Drill == training::material::Kind::Calls   ? render::CourseKind::Calls
                   : Drill == training::material::Kind::Words ? render::CourseKind::Words
                                                              : render::CourseKind::Signs;
    Request.lesson = Form2->TabSheet7->Lesson();
    Request.items = std::clamp(platform::strToInt(Form2->Edit4->text()), 1, 500);
    Request.latin = BitBtn4->isHidden();
    Request.seed = std::uint64_t(platform::services().clock->timeOfDayMs());
    const std::uint32_t Rate = ToneSynth1->Quality() == tsHiQ ? 96000 : 44100;
    std::optional<render::CoursePlan> Plan;
    try {
        Plan = render::planCourse(Request, FDrills->lists(), TheSpeaker(), Rate, {});
    } catch (const render::CourseError &Error) {
        throw platform::Error(Error.what());
    } catch (const training::material::ListError &Error) {
        throw platform::Error(Error.what());
    } catch (const speech::SpeechError &Error) {
        throw platform::Error(Error.what());
    }
    const std::optional<QString> FileName = ChooseSoundFile(SaveLessonDialog1);
    if (!FileName)
        return;
    RenderToFile(*FileName, QStringLiteral("Сохранить урок"),
                 {[this, &Plan] {
                      FStopped = false;
                      CoursePass(*Plan);
                  },
                  [this] { return FStopped; }, [this] { return render::keyText(Memo1->text()); }});
}

std::optional<QString> TForm1::ChooseSoundFile(platform::FileDialog &Dialog)
{
    Dialog.setSuffixFromFilter(true);
    if (!Dialog.execute(this))
        return std::nullopt;
    QString FileName = Dialog.fileName();
    if (!render::formatForPath(QFile::encodeName(FileName).toStdString()))
        FileName += QStringLiteral(".wav");
    return FileName;
}

void TForm1::RenderToFile(const QString &FileName, const QString &Title,
                          const render::KeyedTransmission &Transmission)
{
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
    Progress.setWindowTitle(Title);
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
