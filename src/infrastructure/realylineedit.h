#pragma once

// A line edit that tells the program's own text changes from the user's:
// text set through setProgrammaticText raises a guard while it changes, and
// only changes outside the guard count as typing.

#include <QLineEdit>

class RealyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit RealyLineEdit(QWidget *parent = nullptr);

    // True while the program sets the text.
    bool isProgrammaticChange() const { return m_programmaticDepth > 0; }
    void setProgrammaticText(const QString &text);

signals:
    // The text changed, and not by the program.
    void userTextChanged(const QString &text);

private:
    int m_programmaticDepth = 0;
};
