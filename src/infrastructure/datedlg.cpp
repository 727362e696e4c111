/*
 * Fills a modal dialog with one calendar, which itself holds the chosen date: a caller sets a
 * date, runs the dialog and, if it was accepted, reads the date back from the calendar.
 */
#include "datedlg.h"

#include "qmr.h"
#include "qmyboxlayout.h"

#include <QCalendarWidget>

DateDlg::DateDlg(QWidget *parent)
    : Dialog(parent, nullptr, true)
    , m_calendar(new QCalendarWidget(this))
{
    setWindowTitle(tr("Select date"));
    auto *layout = new QMyHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_calendar);
    setLayout(layout);
    connectAssert(bool(connect(m_calendar, &QCalendarWidget::clicked, this, &QDialog::accept)), 0,
                  "DateDlg::DateDlg");
    resize(minimumSizeHint());
}

QDate DateDlg::selectedDate() const
{
    return m_calendar->selectedDate();
}

void DateDlg::setSelectedDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
}
