/*
 * Wraps Qt's event delivery so that an escaping error ends in an error box, and counts how deeply
 * deliveries are nested. Error texts are decoded to Unicode here before they are shown.
 */
#include "platform/widgets/Application.h"

#include "platform/Codec1251.h"
#include "platform/widgets/HandlerGuard.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QStringDecoder>
#include <QTranslator>

#include <exception>

namespace platform {

namespace {

int HandlerDepth = 0;

struct DepthScope
{
    DepthScope() { ++HandlerDepth; }
    ~DepthScope() { --HandlerDepth; }
    DepthScope(const DepthScope &) = delete;
    DepthScope &operator=(const DepthScope &) = delete;
};

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Qt's own texts (the file dialogs, the buttons of the standard boxes) in the program's
    // language; where the translation is not installed they stay in English.
    auto *translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}

int Application::handlerDepth()
{
    return HandlerDepth;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Declared outside the try block, so the delivery still counts while the error box runs its
    // own event loop, and the count drops on every way out.
    const DepthScope depth;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentError();
    }
    return false;
}

QString Application::programName()
{
    return QStringLiteral("Тиктон");
}

QString Application::errorText(std::string_view what)
{
    const QByteArray bytes(what.data(), qsizetype(what.size()));
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call; the text then falls back to Windows-1251 as a whole.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1251(what);
    text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    return text;
}

void Application::showError(const QString &text)
{
    QMessageBox::critical(nullptr, programName(), text, QMessageBox::Ok);
}

void ApplicationBeep::beep()
{
    QApplication::beep();
}

} // namespace platform
