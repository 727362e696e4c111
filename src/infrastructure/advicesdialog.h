#pragma once

#include "dialog.h"

#include <QStringList>

class QTextEdit;
class QToolButton;

// The tips window, leafed through with Previous and Next.
class AdvicesDialog : public Dialog
{
    Q_OBJECT
public:
    explicit AdvicesDialog(QWidget *parent = nullptr, const char *objectName = nullptr, bool modal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    int currentIndex() const { return m_index; }
    int adviceCount() const { return m_advices.size(); }

public slots:
    void onNext();
    void onPrev();

private:
    void showAdvice();

    const QStringList m_advices;
    int m_index = 0;
    QTextEdit *m_view;
    QToolButton *m_closeButton;
    QToolButton *m_prevButton;
    QToolButton *m_nextButton;
};

// The version of the advice set; the stored "Advices version" below it makes them due.
int advicesVersion();
// Whether the stored version is older than this set (an unreadable value counts as 0).
bool advicesAreDue();
// Stores this set's version, at exit.
void storeAdvicesVersion();
