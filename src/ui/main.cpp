// The program's entry: the platform's services, the three windows, the message loop.

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/widgets/Application.h"
#include "settings/Unit2.h"
#include "sound/EdgeShaper.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"

#include <QFont>
#include <QIcon>
#include <QScreen>
#include <QStyle>

#include <memory>

int main(int argc, char **argv)
{
    // The program takes no arguments: the application object sees only the program's name.
    int appArgc = argc > 0 ? 1 : 0;
    char *appArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    platform::Application app(appArgc, appArgv);
    // The name of the per-user folders (settings, record), whatever the executable is called;
    // the desktop entry's id, so that the desktop shows the window under the menu entry.
    QCoreApplication::setApplicationName(QStringLiteral("tikton"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tikton.Tikton"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    Q_INIT_RESOURCE(resources);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tikton.png")));

    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::ApplicationBeep beep;
    platform::PulseSound sound;
    // Every tone passes the edge shaper, which the keyer gives the edge of its rhythm.
    sound::EdgeShaper edges(sound);
    platform::SystemPaths paths;
    platform::Services &services = platform::services();
    services.sound = &edges;
    services.volume = &sound;
    services.clock = &clock;
    services.random = &random;
    services.pump = &pump;
    services.beep = &beep;
    services.paths = &paths;

    int result = 0;
    {
        auto form1 = std::make_unique<TForm1>();
        auto form2 = std::make_unique<TForm2>();
        auto form4 = std::make_unique<TForm4>();
        Form2 = form2.get();
        Form4 = form4.get();

        if (const QScreen *screen = form1->screen())
            form1->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form1->size(),
                                            screen->geometry())
                            .topLeft());
        form1->show();
        result = QApplication::exec();

        // The windows go in the reverse order of their making; the main window's tone
        // generator puts the output volume back as it goes.
        form4.reset();
        form2.reset();
        form1.reset();
    }
    services = platform::Services{};
    return result;
}
