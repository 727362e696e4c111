#pragma once

// The options dialog of the folder-tree import. The document asks it before
// each import; one dialog per main window keeps the last choices for the
// next import of that window's document.

#include "dialog.h"
#include "dirtreeoptions.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class DirDialog : public Dialog
{
    Q_OBJECT
public:
    explicit DirDialog(QWidget *parent = nullptr, const char *objectName = nullptr);

    // Leaves "Add column with value:" as it is.
    void setColumnValue(const QString &value);
    DirTreeOptions options() const;

    // Installs the dialog as the document's question for the options of a
    // folder import: the dialog of the asking main window, made on its first
    // import. Without a window a dialog is made for the one question.
    static void installAsDirTreeQuestion();
    static bool askOptions(DirTreeOptions &options, QWidget *parent);

public slots:
    void updateValue(const QString &text);

private:
    QCheckBox *m_dottedAsFiles;
    QCheckBox *m_addColumn;
    QLineEdit *m_columnValue;
    QRadioButton *m_append;
    QRadioButton *m_newThemes;
};
