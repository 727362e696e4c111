#pragma once

#include "dialog.h"

class PixmapedLabel;
class QDialogButtonBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QShowEvent;

// The password entry of encrypted branches, with an optional repeat row. The
// dialog is kept for the whole run, so it keeps no password: it opens with
// empty fields, and both are emptied as soon as the password is taken and
// whenever the dialog hides.
class PasswordDialog : public Dialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget *parent = nullptr);

    void setRepeatVisible(bool visible);
    // Shown above the fields when not empty, such as "Password is wrong".
    void setInfoText(const QString &text);
    // The entered password, once: after an accepted run the text taken at
    // the acceptance, else what the field holds; both fields are then empty.
    QString password();

public slots:
    void onChange();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Empties both fields and their edit history, and puts back the look the dialog opens with.
    void clearFields();

    QLineEdit *m_passwordEdit;
    QLineEdit *m_repeatEdit;
    PixmapedLabel *m_passwordState;
    PixmapedLabel *m_repeatState;
    QLabel *m_repeatLabel;
    QLabel *m_infoLabel;
    QDialogButtonBox *m_buttons;
    QString m_acceptedPassword;
};
