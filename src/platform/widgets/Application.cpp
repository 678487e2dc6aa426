#include "platform/widgets/Application.h"

#include "platform/Codec1251.h"

#include <QMessageBox>
#include <QStringDecoder>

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
{}

int Application::handlerDepth()
{
    return HandlerDepth;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    const DepthScope depth;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showError(errorText(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

QString Application::programName()
{
    return QStringLiteral("Тиктон");
}

QString Application::errorText(const char *what)
{
    const QByteArray bytes(what);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1251(std::string_view(bytes.constData(), std::size_t(bytes.size())));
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
