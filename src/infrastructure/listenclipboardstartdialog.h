#pragma once

#include "dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The options of clipboard listening: where new subthemes go, whether only
// plain text is taken, and the template of their names. The options and the
// position are kept between runs; the template is not.
class ListenClipboardStartDialog : public Dialog
{
    Q_OBJECT
public:
    explicit ListenClipboardStartDialog(QWidget *parent = nullptr);

    void setInfoText(const QString &text);
    QString templateText() const;
    bool isTopChild() const;
    bool isPlainTextOnly() const;

public slots:
    void defaultPress();
    void accept() override;

private:
    const QString m_defaultTemplate;
    QLineEdit *m_templateEdit;
    QLabel *m_infoLabel;
    QRadioButton *m_topChild;
    QRadioButton *m_bottomChild;
    QCheckBox *m_plainText;
};
