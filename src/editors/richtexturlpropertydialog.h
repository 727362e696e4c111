#pragma once

// The dialog in which a link of a rich text gets its label and its target,
// and, in its picture mode, the source chooser of the picture dialog, which
// edits one address: that of a picture file. A local target can be turned
// between its form relative to the document's folder and the absolute one;
// marks beside the fields tell whether the label is given and the target
// exists.

#include "dialog.h"

class CorrectedRichTextEdit;
class PixmapedLabel;
class QLineEdit;
class QPushButton;

class RichTextURLPropertyDialog : public Dialog
{
    Q_OBJECT
public:
    // The parent is the editor whose links the dialog edits, unless in picture mode.
    RichTextURLPropertyDialog(QWidget *parent, bool pictureMode);

    // Fills the fields from the link at the editor's cursor, selecting the
    // whole link when the cursor stands in one.
    void readLinkAtCursor();
    // Writes the link into the editor in place of the range read, as one edit.
    void applyLink();
    void setBaseFolder(const QString &folder);
    QString baseFolder() const { return m_baseFolder; }
    // The address in picture mode; "" in link mode.
    QString imageLink() const;
    bool linkFileExists(const QString &path) const;
    void setRelativeMode(bool relative);
    // Turns the local target between its relative and its absolute form;
    // false, and nothing changes, when it cannot be turned.
    bool convertLink(bool checkOnly);

    QLineEdit *labelEdit() const { return m_labelEdit; }
    QLineEdit *linkEdit() const { return m_linkEdit; }
    QPushButton *relativeButton() const { return m_relativeButton; }
    QPushButton *okButton() const { return m_okButton; }
    bool labelIsCorrect() const;
    bool linkIsCorrect() const;

public slots:
    void linkChanged();
    void faceChanged();
    void openFile();
    void setRelative_absolute();
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_pictureMode;
    CorrectedRichTextEdit *m_editor = nullptr;
    QLineEdit *m_labelEdit = nullptr;
    QLineEdit *m_linkEdit = nullptr;
    PixmapedLabel *m_labelState = nullptr;
    PixmapedLabel *m_linkState = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_relativeButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_relativeMode = true;
    QString m_baseFolder;
    QString m_lastFolder;
    int m_linkPosition = 0;
    int m_linkAnchor = 0;
};

// The fully decoded file name of the address when its suffix names a picture
// format the program reads; else "".
QString imageFileNameOfUrl(const QString &link);
