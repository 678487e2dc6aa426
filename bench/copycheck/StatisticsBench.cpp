// Opening the statistics window on a record: from opening the record file to the window drawn
// (its first paint done), as the learner meets it. bench_statistics <record> [runs]; prints each
// run and the median, with the parts: opening the record, reading it and building the table and
// charts, showing and drawing.

#include "record/Record.h"
#include "ui/StatisticsWindow.h"

#include <QTableWidget>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class PaintSeen : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_statistics <record> [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<double> totals;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto rec = std::make_unique<record::Record>(path);
        const double opened = timer.nsecsElapsed() / 1e6;
        if (run == 0) {
            // The record's two reads alone, once.
            QElapsedTimer part;
            part.start();
            const auto sessions = rec->sessions();
            const double sessionsMs = part.nsecsElapsed() / 1e6;
            const auto signs = rec->signSummaries();
            std::printf("reads alone: %zu sessions %.1f ms, %zu sign summaries %.1f ms\n",
                        sessions.size(), sessionsMs, signs.size(),
                        part.nsecsElapsed() / 1e6 - sessionsMs);
            timer.restart();
            rec = std::make_unique<record::Record>(path);
        }
        auto window = std::make_unique<StatisticsWindow>(nullptr, [&] { return rec.get(); });
        window->refresh();
        const double built = timer.nsecsElapsed() / 1e6;
        PaintSeen seen;
        window->installEventFilter(&seen);
        window->show();
        while (!seen.painted)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        const double drawn = timer.nsecsElapsed() / 1e6;
        std::printf("run %d: %.1f ms (record opened %.1f, read and built %.1f, shown and drawn "
                    "%.1f); %d signs in the table\n",
                    run + 1, drawn, opened, built - opened, drawn - built,
                    window->signTable->rowCount());
        totals.push_back(drawn);
        window.reset();
        rec.reset();
        QApplication::processEvents();
    }
    std::sort(totals.begin(), totals.end());
    std::printf("median %.1f ms over %d runs\n", totals[totals.size() / 2], runs);
    return 0;
}
