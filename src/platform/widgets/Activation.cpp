#include "platform/widgets/Activation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

bool isActivatable(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

} // namespace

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
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (widget->isWindow())
            windowActivated(widget, true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        inputArrives(widget->window());
        break;
    default:
        break;
    }
    return false;
}

void Activation::inputArrives(QWidget *window)
{
    if (window == nullptr || !window->isVisible() || !isActivatable(window))
        return;
    if (window == QApplication::activeWindow() || (m_anyActive && window == m_lastActive))
        return;
    // The press activates its window first, as on the original system; Qt is asked to follow.
    windowActivated(window, false);
    window->activateWindow();
}

void Activation::windowActivated(QWidget *window, bool deferred)
{
    if (!isActivatable(window))
        return;

    const bool isWatched = window == m_window;
    const bool fire = isWatched && (!m_anyActive || (!m_lastWasWatched && !m_lastWasModal));

    m_anyActive = true;
    m_lastActive = window;
    m_lastWasWatched = isWatched;
    m_lastWasModal = window->isModal();

    if (!fire || !m_onActivate)
        return;
    if (!deferred) {
        m_onActivate();
        return;
    }
    // Qt gives the window its focus widget after the activation event; the handler runs once
    // that is done, so a focus it sets is the one that stays.
    QTimer::singleShot(0, this, [this] {
        if (m_window)
            m_onActivate();
    });
}

} // namespace platform
