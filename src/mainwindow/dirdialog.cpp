/*
 * Asks in a modal dialog how a folder tree is to be imported and hands the answer back through the
 * caller's DirTreeOptions. The document gets here through the question installed in QuillData,
 * which leads to askOptions: it finds or makes the dialog, fills in the caller's column value,
 * runs it and reads the widgets back only after OK. A dialog made for a window stays that window's
 * child, so its check box and radio button choices carry over to the next import.
 */
#include "dirdialog.h"

#include "qmr.h"
#include "qmyboxlayout.h"
#include "quilldata.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

const int minimumValueWidth = 100;
// Tells the window's own dialog from any other child.
const char dialogObjectName[] = "DirDialog";

} // namespace

DirDialog::DirDialog(QWidget *parent, const char *objectName)
    : Dialog(parent, objectName, true)
    , m_dottedAsFiles(new QCheckBox(tr("Folder with '.' in name as file")))
    , m_addColumn(new QCheckBox(tr("Add column with value:")))
    , m_columnValue(new QLineEdit)
    , m_append(new QRadioButton(tr("Append lines to existing themes")))
    , m_newThemes(new QRadioButton(tr("New themes")))
{
    setWindowTitle(tr("Create file tree"));
    m_dottedAsFiles->setChecked(true);
    m_append->setChecked(true);
    m_columnValue->setMinimumWidth(minimumValueWidth);

    auto *choices = new QMyVBoxLayout;
    choices->addWidget(m_append);
    choices->addWidget(m_newThemes);
    auto *group = new QGroupBox;
    group->setLayout(choices);

    auto *column = new QMyHBoxLayout(true);
    column->addWidget(m_addColumn);
    column->addWidget(m_columnValue);

    auto *ok = new QPushButton(tr("OK"));
    auto *cancel = new QPushButton(tr("Cancel"));
    ok->setDefault(true);
    auto *buttons = new QMyHBoxLayout(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QMyVBoxLayout;
    layout->addWidget(group);
    layout->addWidget(m_dottedAsFiles);
    layout->addLayout(column);
    layout->addLayout(buttons);
    setLayout(layout);

    connectAssert(bool(connect(ok, &QPushButton::clicked, this, &QDialog::accept)), 18032, "DirDialog1");
    connectAssert(bool(connect(cancel, &QPushButton::clicked, this, &QDialog::reject)), 18033, "DirDialog2");
    connectAssert(bool(connect(m_columnValue, &QLineEdit::textEdited, this, &DirDialog::updateValue)), 18034,
                  "DirDialog3");

    // The size is frozen at what the layout asks for, so this has to come after setLayout.
    setFixedSize(sizeHint());
}

void DirDialog::setColumnValue(const QString &value)
{
    // setText does not emit textEdited, so updateValue does not run and the tick stays as the user
    // last left it.
    m_columnValue->setText(value);
}

DirTreeOptions DirDialog::options() const
{
    DirTreeOptions options;
    options.addColumn = m_addColumn->isChecked();
    options.columnValue = m_columnValue->text();
    // The two radio buttons exclude each other, so m_append unchecked already means new themes.
    options.append = m_append->isChecked();
    options.dottedFoldersAsFiles = m_dottedAsFiles->isChecked();
    return options;
}

void DirDialog::updateValue(const QString &text)
{
    // Typing a value ticks the box and emptying the field unticks it. The user may still untick it
    // afterwards; then columnValue is filled but addColumn is false.
    m_addColumn->setChecked(!text.isEmpty());
}

void DirDialog::installAsDirTreeQuestion()
{
    QuillData::setDirTreeQuestion(&DirDialog::askOptions);
}

bool DirDialog::askOptions(DirTreeOptions &options, QWidget *parent)
{
    DirDialog *dialog = parent ? parent->findChild<DirDialog *>(QLatin1String(dialogObjectName),
                                                                Qt::FindDirectChildrenOnly)
                               : nullptr;
    // Owns only a dialog without a parent, which has to go at the end of this call; one with a
    // parent is deleted by that parent.
    std::unique_ptr<DirDialog> single;
    if (!dialog) {
        dialog = new DirDialog(parent, dialogObjectName);
        if (!parent)
            single.reset(dialog);
    }
    dialog->setColumnValue(options.columnValue);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    options = dialog->options();
    return true;
}
