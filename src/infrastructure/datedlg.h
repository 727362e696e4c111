#pragma once

#include "dialog.h"

#include <QDate>

class QCalendarWidget;

// Picks one date: a click on a day accepts the dialog.
class DateDlg : public Dialog
{
    Q_OBJECT
public:
    explicit DateDlg(QWidget *parent = nullptr);

    QDate selectedDate() const;
    void setSelectedDate(const QDate &date);

private:
    QCalendarWidget *m_calendar;
};
