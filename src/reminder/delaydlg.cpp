/*
 * Asks for a number of minutes and a text, and returns them through delayMinutes() and delayText()
 * once the dialog is accepted. The widgets themselves hold the values, so a dialog that is shown
 * again still has the last entry.
 */
#include "delaydlg.h"

#include "iconfaces.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "textutils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

namespace {

const int maxDelayMinutes = 1000;

// The tool tip repeats the label's text.
QLabel *labelWithTip(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setToolTip(text);
    return label;
}

} // namespace

DelayDlg::DelayDlg(QWidget *parent)
    : Dialog(parent, nullptr, true)
{
    setWindowTitle(tr("Set delay"));
    setWindowIcon(createScaledIcon(QStringLiteral(":/Delay")));

    QLabel *valueLabel = labelWithTip(tr("Delay value"), this);
    QLabel *minutesLabel = labelWithTip(tr("minutes before ring"), this);
    QLabel *textLabel = labelWithTip(tr("Text"), this);

    m_minutes = new QSpinBox(this);
    // An entry that is not valid when editing ends goes to the nearest allowed value instead of
    // back to the previous one.
    m_minutes->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_minutes->setRange(0, maxDelayMinutes);
    m_minutes->setValue(0);
    m_text = new QLineEdit(tr("Delay is out"), this);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setToolTip(tr("Save to the tree"));
    // Enter anywhere in the dialog presses this button.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setToolTip(tr("Cancel"));
    // Signals and slots given as text are matched only at run time, so the result is checked and a
    // failure is reported with its own number.
    connectAssert(bool(connect(m_ok, SIGNAL(clicked()), this, SLOT(accept()))), 9001, "DelayDlg1");
    connectAssert(bool(connect(m_cancel, SIGNAL(clicked()), this, SLOT(reject()))), 9002, "DelayDlg2");

    auto *layout = new QMyVBoxLayout(false);
    auto *valueRow = new QMyHBoxLayout(true);
    valueRow->addWidget(valueLabel);
    valueRow->addWidget(m_minutes);
    valueRow->addWidget(minutesLabel);
    auto *textRow = new QMyHBoxLayout(true);
    textRow->addWidget(textLabel);
    textRow->addWidget(m_text);
    auto *buttonRow = new QMyHBoxLayout(true);
    buttonRow->addStretch();
    buttonRow->addWidget(m_ok);
    buttonRow->addWidget(m_cancel);
    buttonRow->addStretch();
    layout->addLayout(valueRow);
    layout->addLayout(textRow);
    layout->addLayout(buttonRow);
    setLayout(layout);
    // Has to follow setLayout(), because the size hint comes from the layout.
    setFixedSize(sizeHint());
}

int DelayDlg::delayMinutes() const
{
    return m_minutes->value();
}

QString DelayDlg::delayText() const
{
    // Cleaned on reading, so the field itself keeps what was typed.
    return scrubControlChars(m_text->text());
}

void DelayDlg::showEvent(QShowEvent *event)
{
    // With the number focused and selected, typing at once replaces the value left from the last
    // use.
    m_minutes->setFocus(Qt::OtherFocusReason);
    m_minutes->selectAll();
    Dialog::showEvent(event);
}
