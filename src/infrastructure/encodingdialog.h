#pragma once

#include "dialog.h"

class QComboBox;
class QPlainTextEdit;

// The choice of a text file's character set, with the file shown in the
// chosen one so that the user sees whether it reads right.
class EncodingDialog : public Dialog
{
    Q_OBJECT
public:
    EncodingDialog(const QString &fileName, const QString &codecName, QWidget *parent = nullptr,
                   const char *objectName = nullptr, bool modal = true,
                   Qt::WindowFlags flags = Qt::WindowFlags());

    QString codecName() const;

public slots:
    void onTry();

private:
    const QString m_fileName;
    QComboBox *m_codecs;
    QPlainTextEdit *m_preview;
};
