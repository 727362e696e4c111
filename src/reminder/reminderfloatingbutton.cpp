/*
 * Shows a small window that stays on top and tells a click from a drag by following the left mouse
 * button. activate() stores the count and shows the window; a click or a closing key runs
 * gotoLog(), which rejects the dialog and emits pressed() with the stored count. The show and hide
 * events keep two things in step with visibility: the shared list of shown buttons and the event
 * filter on the parent window, through which an Escape typed there reaches the button.
 */
#include "reminderfloatingbutton.h"

#include "iconfaces.h"
#include "qmr.h"
#include "userevent.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>

namespace {

// A press and release that moved the pointer no further than this is a click.
const int dragThreshold = 20;
const int initialSide = 32;

QList<ReminderFloatingButton *> &shownList()
{
    // Built on first use, so it exists whenever the first button needs it.
    static QList<ReminderFloatingButton *> list;
    return list;
}

bool isClosingKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

ReminderFloatingButton::ReminderFloatingButton(QWidget *parent)
    : Dialog(parent, nullptr, false, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_parentWindow(parent)
{
    const QPixmap picture = createPixmap(QStringLiteral(":/ReminderFloating"), 1.0, 16, 16);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, backgroundRole(), QBrush(picture));
    setPalette(palette);
    setAutoFillBackground(true);

    m_countLabel = new QLabel(this);
    m_countLabel->hide();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_countLabel);
    row->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();

    setGeometry(QRect(geometry().topLeft(), QSize(initialSide, initialSide)));
    hide();
}

ReminderFloatingButton::~ReminderFloatingButton()
{
    // A button destroyed while still listed would leave a dangling pointer behind. If hideEvent()
    // has already taken it out, this does nothing.
    shownList().removeAll(this);
}

QList<ReminderFloatingButton *> ReminderFloatingButton::shownButtons()
{
    return shownList();
}

void ReminderFloatingButton::setSize(int width, int height)
{
    setGeometry(QRect(geometry().topLeft(), QSize(width, height)));
}

void ReminderFloatingButton::activate(int count)
{
    m_count = count;
    m_countLabel->setText(QString::number(count));
    // With a count of 0, as from activate() without arguments, only the picture is seen.
    m_countLabel->setVisible(count > 0);
    // Read before show(), which may make this window the active one.
    m_activatedWindow = QApplication::activeWindow();
    show();
    // The user keeps working where he was: the application gives that window the focus back.
    QCoreApplication::postEvent(QCoreApplication::instance(), new ActivateEvent(m_activatedWindow),
                                Qt::LowEventPriority);
}

void ReminderFloatingButton::activate()
{
    activate(0);
}

void ReminderFloatingButton::gotoLog()
{
    reject();
    emit pressed(m_count);
}

bool ReminderFloatingButton::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return Dialog::event(event);
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse) {
        debugTrace(QStringLiteral("No mouse event"));
        return Dialog::event(event);
    }
    // Global coordinates, because the window itself moves during a drag and local ones would shift
    // with it.
    const QPoint position = mouse->globalPos();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        debugTrace(QStringLiteral("Mouse left button press"));
        // Each left press counts as a click until a long enough move clears the flag.
        m_mayBePushButton = true;
        m_pressGeometry = geometry();
        m_anchor = position;
        return true;
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        debugTrace(QStringLiteral("Mouse left button release"));
        if (m_mayBePushButton) {
            debugTrace(QStringLiteral("Mouse left button release with MayBePushButton"));
            m_mayBePushButton = false;
            gotoLog();
        }
        return true;
    }
    // Only a drag moves the window: a pointer passing over it does not.
    const QPoint step = position - m_anchor;
    // The distance is the sum of both axes: 12 right and 9 down make 21 and start a drag, 10 and
    // 10 make 20 and do not.
    if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && step.manhattanLength() > dragThreshold) {
        debugTrace(QStringLiteral("Mouse move event without left button"));
        m_mayBePushButton = false;
        m_pressGeometry.translate(step);
        move(m_pressGeometry.topLeft());
        // The next step is measured from here, so the window follows in jumps of more than 20
        // pixels.
        m_anchor = position;
        return true;
    }
    return Dialog::event(event);
}

bool ReminderFloatingButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            gotoLog();
            // Escape is swallowed, so the parent window does not act on it too. Its other keys
            // pass through.
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

void ReminderFloatingButton::keyPressEvent(QKeyEvent *event)
{
    if (isClosingKey(event->key())) {
        gotoLog();
        return;
    }
    Dialog::keyPressEvent(event);
}

void ReminderFloatingButton::showEvent(QShowEvent *event)
{
    // A repeated show event must not enter the button twice.
    if (!shownList().contains(this))
        shownList().append(this);
    if (m_parentWindow)
        m_parentWindow->installEventFilter(this);
    Dialog::showEvent(event);
}

void ReminderFloatingButton::hideEvent(QHideEvent *event)
{
    shownList().removeAll(this);
    if (m_parentWindow)
        m_parentWindow->removeEventFilter(this);
    Dialog::hideEvent(event);
}
