#pragma once

// "Manage font": the font family and the point size of the word or the
// selection of a rich editor, shown on a small example as they change. A
// size left at "*" and a family left as it was opened are kept as each part
// of the text has them; "Default" gives the text the editor's own family.

#include "dialog.h"

class CorrectedRichTextEdit;
class QComboBox;
class QFontComboBox;
class QPushButton;

class RichTextFontPropertyDialog : public Dialog
{
    Q_OBJECT
public:
    explicit RichTextFontPropertyDialog(CorrectedRichTextEdit *editor);

    // Applies the chosen family and size to the target's word or selection.
    void correctEdit(CorrectedRichTextEdit *target);
    // The controls from the editor's current format.
    void loadFromEditor();

    QFontComboBox *fontCombo() const { return m_fontCombo; }
    QComboBox *sizeCombo() const { return m_sizeCombo; }
    QPushButton *defaultButton() const { return m_defaultButton; }
    CorrectedRichTextEdit *example() const { return m_example; }

public slots:
    void setDefaultFont();
    void updateExample();

private:
    void familyChosen();

    CorrectedRichTextEdit *m_editor;
    QFontComboBox *m_fontCombo = nullptr;
    QComboBox *m_sizeCombo = nullptr;
    QPushButton *m_defaultButton = nullptr;
    CorrectedRichTextEdit *m_example = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    // The user chose a family, or the default one, since the dialog was filled.
    bool m_familyChanged = false;
    bool m_loading = false;
};
