// The sidetone's latency as a learner meets it: real key presses of the left Ctrl made through
// the X server's test extension (XTest) into the sending practice window of the real main
// window on a virtual display, the real player, and a capture of the "tikton" null sink's
// monitor in this process, so that the presses and the recorded samples share one clock. For
// each press after an idle event loop of 0.3, 3 or 30 s in turn: from the key's press to the
// first sample of its tone, and from its release to the tone's last sample.
//
// Run through sidetone.sh, which starts a virtual display and the private sound server.
// Usage: bench_sidetone_latency [presses [idle ms, ...]]   (default 36 presses, 300 3000 30000)

#include "../keying/MonitorCapture.h"

#include "platform/PulseSound.h"
#include "platform/Services.h"
#include "platform/SystemServices.h"
#include "platform/widgets/Application.h"
#include "settings/Unit2.h"
#include "ui/SendingPractice.h"
#include "ui/SendingWindow.h"
#include "ui/Unit1.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Press
{
    double downMs = 0, upMs = 0;
    int idleMs = 0;
};

void printFigures(const char *what, const std::map<int, std::vector<double>> &byIdle)
{
    std::vector<double> all;
    for (const auto &[idleMs, values] : byIdle)
        all.insert(all.end(), values.begin(), values.end());
    std::printf("%s, ms: p50 %.2f  p99 %.2f  max %.2f  (goal <= 10 at p99)\n", what,
                percentile(all, 0.5), percentile(all, 0.99),
                all.empty() ? NAN : *std::max_element(all.begin(), all.end()));
    for (const auto &[idleMs, values] : byIdle)
        std::printf("  after %6d ms idle (%zu presses): p50 %.2f  p99 %.2f  max %.2f\n", idleMs,
                    values.size(), percentile(values, 0.5), percentile(values, 0.99),
                    *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char **argv)
{
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 36;
    std::vector<int> idleTimes;
    for (int i = 2; i < argc; ++i)
        idleTimes.push_back(std::max(0, std::atoi(argv[i])));
    if (idleTimes.empty())
        idleTimes = {300, 3000, 30000};
    qputenv("QT_QPA_PLATFORM", "xcb");
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    platform::Application app(appArgc, appArgv);
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bench_sidetone_latency: no X display\n");
        return 2;
    }

    platform::SystemClock clock;
    platform::XoshiroRandom random(clock);
    platform::QtEventPump pump;
    platform::ApplicationBeep beep;
    platform::PulseSound pulse;
    if (!pulse.hasOutput()) {
        std::fprintf(stderr, "bench_sidetone_latency: no sound server\n");
        return 2;
    }
    platform::services() = platform::Services{&pulse, &pulse, &clock, &random, &pump, &beep};
    auto form1 = std::make_unique<TForm1>();
    auto form2 = std::make_unique<TForm2>();
    Form2 = form2.get();
    Form2->Edit1->setText(QStringLiteral("700"));
    Form2->Edit2->setText(QStringLiteral("60"));
    form1->TrackBar1->setValue(50);
    form1->FSendingPractice->open();
    sending::SendingWindow *window = form1->FSendingPractice->window();
    QTest::qWait(500);
    // No window manager: the window takes the keyboard itself.
    XSetInputFocus(display, Window(window->winId()), RevertToParent, CurrentTime);
    XSync(display, False);
    QTest::qWait(300);

    MonitorCapture capture;
    if (!capture.start()) {
        std::fprintf(stderr, "bench_sidetone_latency: cannot record tikton.monitor\n");
        return 2;
    }
    QTest::qWait(300);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    std::vector<Press> done;
    for (int i = 0; i < presses; ++i) {
        Press press;
        press.idleMs = idleTimes[std::size_t(i) % idleTimes.size()];
        idle(press.idleMs);
        press.downMs = steadyMs();
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        XFlush(display);
        idle(100);
        press.upMs = steadyMs();
        XTestFakeKeyEvent(display, control, False, CurrentTime);
        XFlush(display);
        done.push_back(press);
    }
    idle(400);
    capture.stop();

    const std::vector<Segment> tones = findTones(capture.left());
    std::map<int, std::vector<double>> downs, ups;
    int unmatched = 0;
    std::size_t next = 0;
    for (const Press &press : done) {
        while (next < tones.size() && capture.frameMs(tones[next].begin) < press.downMs - EarlyMs)
            ++next;
        if (next >= tones.size() || capture.frameMs(tones[next].begin) > press.upMs) {
            ++unmatched;
            continue;
        }
        downs[press.idleMs].push_back(capture.frameMs(tones[next].begin) - press.downMs);
        ups[press.idleMs].push_back(capture.frameMs(tones[next].end) - press.upMs);
        ++next;
    }
    std::printf("presses %zu, tones found %zu, presses without their tone: %d\n", done.size(),
                tones.size(), unmatched);
    printFigures("key down to the tone's first sample", downs);
    printFigures("key up to the tone's last sample", ups);
    form1.reset();
    Form2 = nullptr;
    XCloseDisplay(display);
    return unmatched == 0 ? 0 : 1;
}
