/*
 * Forwards file and folder questions to QFileDialog's static functions, and offers a typed
 * replacement for them. The replacement, askFileNameByText, runs a DebugFileDialog modally and
 * hands back its text in the way a file dialog would.
 */
#include "filedialogs.h"

#include "qmyboxlayout.h"

#include <QLineEdit>

namespace {
// The separator that QFileDialog expects between the filters of one string.
const QString filterSeparator = QStringLiteral(";;");
}

// Like the other forwarders, this blocks until the user has answered and returns a null value on
// cancel.
QString askOpenFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                        QString *selectedFilter, QFileDialog::Options options)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter, selectedFilter, options);
}

// QFileDialog asks before an existing file is chosen, unless options holds DontConfirmOverwrite.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                        QString *selectedFilter, QFileDialog::Options options)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter, options);
}

QString askExistingDirectory(QWidget *parent, const QString &caption, const QString &folder,
                             QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder, options);
}

QUrl askOpenFileUrl(QWidget *parent, const QString &caption, const QUrl &folder, const QString &filter,
                    QString *selectedFilter, QFileDialog::Options options, const QStringList &supportedSchemes)
{
    return QFileDialog::getOpenFileUrl(parent, caption, folder, filter, selectedFilter, options, supportedSchemes);
}

QUrl askSaveFileUrl(QWidget *parent, const QString &caption, const QUrl &folder, const QString &filter,
                    QString *selectedFilter, QFileDialog::Options options, const QStringList &supportedSchemes)
{
    return QFileDialog::getSaveFileUrl(parent, caption, folder, filter, selectedFilter, options, supportedSchemes);
}

QUrl askExistingDirectoryUrl(QWidget *parent, const QString &caption, const QUrl &folder,
                             QFileDialog::Options options, const QStringList &supportedSchemes)
{
    return QFileDialog::getExistingDirectoryUrl(parent, caption, folder, options, supportedSchemes);
}

// The dialog has no buttons: Return in the field accepts and Escape rejects.
DebugFileDialog::DebugFileDialog(const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_edit(new QLineEdit(text, this))
{
    setModal(true);
    auto *layout = new QMyVBoxLayout;
    layout->addWidget(m_edit);
    setLayout(layout);
    connect(m_edit, &QLineEdit::returnPressed, this, &QDialog::accept);
}

QString DebugFileDialog::text() const
{
    return m_edit->text();
}

// The folder argument prefills the field, and the options are ignored. The typed text comes back
// as it is, without a check that such a path exists.
QString askFileNameByText(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                          QString *selectedFilter, QFileDialog::Options)
{
    DebugFileDialog dialog(folder, parent);
    dialog.setWindowTitle(caption);
    // On rejection selectedFilter keeps the value the caller gave it.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter) {
        // "Images (*.png);;All (*)" yields "Images (*.png)". An empty filter still splits into one
        // empty part, so selectedFilter then becomes empty.
        const QStringList filters = filter.split(filterSeparator);
        if (!filters.isEmpty())
            *selectedFilter = filters.first();
    }
    return dialog.text();
}
