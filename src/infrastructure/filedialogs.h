#pragma once

// Every open, save and folder dialog of the program goes through these, so
// that one place decides how the platform's file dialogs are shown.

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLineEdit;

QString askOpenFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                        const QString &folder = QString(), const QString &filter = QString(),
                        QString *selectedFilter = nullptr, QFileDialog::Options options = QFileDialog::Options());
QString askSaveFileName(QWidget *parent = nullptr, const QString &caption = QString(),
                        const QString &folder = QString(), const QString &filter = QString(),
                        QString *selectedFilter = nullptr, QFileDialog::Options options = QFileDialog::Options());
QString askExistingDirectory(QWidget *parent = nullptr, const QString &caption = QString(),
                             const QString &folder = QString(),
                             QFileDialog::Options options = QFileDialog::ShowDirsOnly);
QUrl askOpenFileUrl(QWidget *parent = nullptr, const QString &caption = QString(), const QUrl &folder = QUrl(),
                    const QString &filter = QString(), QString *selectedFilter = nullptr,
                    QFileDialog::Options options = QFileDialog::Options(),
                    const QStringList &supportedSchemes = QStringList());
QUrl askSaveFileUrl(QWidget *parent = nullptr, const QString &caption = QString(), const QUrl &folder = QUrl(),
                    const QString &filter = QString(), QString *selectedFilter = nullptr,
                    QFileDialog::Options options = QFileDialog::Options(),
                    const QStringList &supportedSchemes = QStringList());
QUrl askExistingDirectoryUrl(QWidget *parent = nullptr, const QString &caption = QString(),
                             const QUrl &folder = QUrl(), QFileDialog::Options options = QFileDialog::ShowDirsOnly,
                             const QStringList &supportedSchemes = QStringList());

// A text field in place of a file dialog: the path is typed, Return accepts.
class DebugFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DebugFileDialog(const QString &text, QWidget *parent = nullptr);

    QString text() const;

private:
    QLineEdit *m_edit;
};

// Asks for a path by text with the arguments of the open and save dialogs.
// Accepted: the first filter goes to selectedFilter and the text comes back;
// rejected: a null text.
QString askFileNameByText(QWidget *parent, const QString &caption, const QString &folder, const QString &filter,
                          QString *selectedFilter = nullptr, QFileDialog::Options options = QFileDialog::Options());
