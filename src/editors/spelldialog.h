#pragma once

// The spelling window: the whole text of a rich editor, without its
// character formatting, in a read-only editor of its own that marks every
// word its dictionaries do not know (red wave) and every word written mostly
// in letters foreign to them (light grey). It has no parent widget; the
// editor that opens it keeps it and shows it again.

#include "dialog.h"

#include <memory>

class CorrectedRichTextEdit;
class QFocusEvent;
class SpellTextEditWrapper;

class SpellDialog : public Dialog
{
    Q_OBJECT
public:
    // The opening editor is not kept.
    explicit SpellDialog(CorrectedRichTextEdit *opener);
    ~SpellDialog() override;

    // Shows the text without its character formatting and marks its words.
    void setSpellText(const QString &html);
    // The spelling editor is at least this large until the window gets the focus.
    void setEditorMinimumSize(int width, int height);
    CorrectedRichTextEdit *editor() const;

    void readPlacement();
    void writePlacement();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<SpellTextEditWrapper> m_wrapper;
};
