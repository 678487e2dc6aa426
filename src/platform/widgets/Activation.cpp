#include "platform/widgets/Activation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

Activation::Activation(QWidget *window, std::function<void()> onActivate, QObject *parent)
    : QObject(parent), m_window(window), m_onActivate(std::move(onActivate))
{
    qApp->installEventFilter(this);
}

Activation::~Activation()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool Activation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow())
            windowActivated(widget);
    }
    return false;
}

void Activation::windowActivated(QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
        return;

    const bool isWatched = window == m_window;
    const bool fire = isWatched && (!m_anyActive || (!m_lastWasWatched && !m_lastWasModal));

    m_anyActive = true;
    m_lastWasWatched = isWatched;
    m_lastWasModal = window->isModal();

    if (fire && m_onActivate) {
        // Qt gives the window its focus widget after the activation event; the handler runs
        // once that is done, so a focus it sets is the one that stays.
        QTimer::singleShot(0, this, [this] {
            if (m_window)
                m_onActivate();
        });
    }
}

} // namespace platform
