#pragma once

#include "dialog.h"

class QSpinBox;

// The options of "Format Old Text": which indentations of a line start a
// paragraph, and how far a tab indents.
class FormatOldTextDialog : public Dialog
{
    Q_OBJECT
public:
    explicit FormatOldTextDialog(QWidget *parent);

    // The values of the last accepted run of the dialog.
    int from() const { return m_from; }
    int to() const { return m_to; }
    int tabSize() const { return m_tabSize; }
    // Accepted values and the spin boxes at once, for a dialog made again.
    void setValues(int from, int to, int tabSize);

    QSpinBox *fromBox() const { return m_fromBox; }
    QSpinBox *toBox() const { return m_toBox; }
    QSpinBox *tabSizeBox() const { return m_tabSizeBox; }

public slots:
    void accept() override;
    // The boxes go back to the accepted values, which the next run shows.
    void reject() override;

private:
    int m_from = 3;
    int m_to = -1;
    int m_tabSize = 13;
    QSpinBox *m_fromBox;
    QSpinBox *m_toBox;
    QSpinBox *m_tabSizeBox;
};
