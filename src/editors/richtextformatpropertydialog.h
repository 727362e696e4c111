#pragma once

// "Manage block attributes": the list style, the top and bottom margin and
// the indent of the blocks of a rich editor's selection or of the cursor's
// block, or the standard attributes, shown on a small example. "As is" in
// the style list, "--" and "-" in the spin boxes leave that attribute as it is.

#include "dialog.h"

#include <QSpinBox>

class CorrectedRichTextEdit;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

class MySpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit MySpinBox(QWidget *parent = nullptr);
};

class RichTextFormatPropertyDialog : public Dialog
{
    Q_OBJECT
public:
    // The entries of the style list.
    enum StyleIndex { Ordinar = 0, AsIsStyle = 9 };

    explicit RichTextFormatPropertyDialog(CorrectedRichTextEdit *editor);

    // finish: the selection goes, as after any command.
    void applyToEdit(CorrectedRichTextEdit *target, bool finish);
    void loadFromEditor();

    // Qt's list style of an entry of the style list (1 to 8).
    static int textListFormat(int index);
    static int listStyleIndex(int style);

    QRadioButton *standardButton() const { return m_standardButton; }
    QRadioButton *customButton() const { return m_customButton; }
    QComboBox *styleCombo() const { return m_styleCombo; }
    MySpinBox *marginSpin() const { return m_marginSpin; }
    MySpinBox *indentSpin() const { return m_indentSpin; }
    CorrectedRichTextEdit *example() const { return m_example; }

public slots:
    void setDefaultAll(bool standard);
    void setDefaultStyle();
    void setDefaultIndentMargin();
    void updateExample();

private:
    void applyStandard(CorrectedRichTextEdit *target);

    CorrectedRichTextEdit *m_editor;
    QRadioButton *m_standardButton = nullptr;
    QRadioButton *m_customButton = nullptr;
    QButtonGroup *m_group = nullptr;
    QComboBox *m_styleCombo = nullptr;
    QPushButton *m_styleAsIsButton = nullptr;
    MySpinBox *m_marginSpin = nullptr;
    MySpinBox *m_indentSpin = nullptr;
    QPushButton *m_indentMarginAsIsButton = nullptr;
    int m_defaultMargin = 12;
    CorrectedRichTextEdit *m_example = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
