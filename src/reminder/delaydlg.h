#pragma once

// Asks for a delay: the minutes after which the reminder logs a text and
// rings once. It keeps its values from one use to the next.

#include "dialog.h"

class QLineEdit;
class QPushButton;
class QShowEvent;
class QSpinBox;

class DelayDlg : public Dialog
{
    Q_OBJECT
public:
    explicit DelayDlg(QWidget *parent);

    int delayMinutes() const;
    // Control characters come back as blanks.
    QString delayText() const;

    QSpinBox *minutesBox() const { return m_minutes; }
    QLineEdit *textEdit() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QSpinBox *m_minutes = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLineEdit *m_text = nullptr;
};
