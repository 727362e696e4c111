/*
 * Builds a modal password prompt and controls how long the typed text lives. Each edit runs
 * onChange, which compares the fields and enables or disables Ok. Closing goes through done, which
 * saves an accepted password before the fields are emptied; the caller then fetches it once with
 * password. What is not fetched is dropped when the dialog is next shown.
 */
#include "passworddialog.h"

#include "pixmapedlabel.h"
#include "qmr.h"
#include "qmyboxlayout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const int minimumEditWidth = 150;
const char *const connectLabel = "PasswordDialog";

// Made without a parent; setLayout in the constructor hands the edit to the dialog, which then
// deletes it.
QLineEdit *passwordEdit()
{
    auto *edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(minimumEditWidth);
    return edit;
}

} // namespace

PasswordDialog::PasswordDialog(QWidget *parent)
    : Dialog(parent, "PasswordDialog", true)
    , m_passwordEdit(passwordEdit())
    , m_repeatEdit(passwordEdit())
    , m_passwordState(new PixmapedLabel)
    , m_repeatState(new PixmapedLabel)
    , m_repeatLabel(new QLabel(tr("Repeat")))
    , m_infoLabel(new QLabel)
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel))
{
    setWindowTitle(tr("Enter password"));
    m_passwordEdit->setObjectName(QStringLiteral("password"));
    m_repeatEdit->setObjectName(QStringLiteral("repeat"));

    auto *infoRow = new QMyHBoxLayout(true);
    infoRow->addStretch();
    infoRow->addWidget(m_infoLabel);
    infoRow->addStretch();
    m_infoLabel->hide();

    auto *labels = new QMyVBoxLayout(true);
    labels->addWidget(new QLabel(tr("Password")));
    labels->addWidget(m_repeatLabel);
    auto *edits = new QMyVBoxLayout(true);
    edits->addLayout(tightRow({m_passwordEdit, m_passwordState}));
    edits->addLayout(tightRow({m_repeatEdit, m_repeatState}));
    auto *fields = new QMyHBoxLayout(true);
    fields->addLayout(labels);
    fields->addLayout(edits);

    auto *layout = new QMyVBoxLayout;
    layout->addLayout(infoRow);
    layout->addLayout(fields);
    layout->addWidget(m_buttons);
    layout->addStretch();
    setLayout(layout);

    m_passwordState->setState(false);
    m_repeatState->setState(false);

    // textEdited reports only the user's typing. The setText calls of clearFields therefore do not
    // reach onChange, which would disable Ok again.
    connectAssert(bool(connect(m_passwordEdit, &QLineEdit::textEdited, this, &PasswordDialog::onChange)), 99008,
                  connectLabel);
    connectAssert(bool(connect(m_repeatEdit, &QLineEdit::textEdited, this, &PasswordDialog::onChange)), 99009,
                  connectLabel);
    connectAssert(bool(connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept)), 99010,
                  connectLabel);
    connectAssert(bool(connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject)), 99011,
                  connectLabel);

    setRepeatVisible(true);
}

void PasswordDialog::setRepeatVisible(bool visible)
{
    m_repeatEdit->setVisible(visible);
    m_repeatLabel->setVisible(visible);
    m_repeatState->setVisible(visible);
    // Shrinks the dialog to the rows that are left, as hiding a row does not do so by itself.
    resize(minimumSizeHint());
}

void PasswordDialog::setInfoText(const QString &text)
{
    m_infoLabel->setText(text);
    m_infoLabel->setVisible(!text.isEmpty());
}

QString PasswordDialog::password()
{
    QString taken;
    // The swap leaves the member null, so the password can be taken only once. A null result means
    // that no accepted run left one, and the field is read instead.
    taken.swap(m_acceptedPassword);
    if (taken.isNull())
        taken = m_passwordEdit->text();
    clearFields();
    return taken;
}

void PasswordDialog::onChange()
{
    const QString entered = m_passwordEdit->text();
    m_passwordState->setState(!entered.isEmpty());
    bool ok = !entered.isEmpty();
    // Asks whether the row itself is hidden, not whether it is on screen, so the answer is right
    // before the dialog is shown too. With the row visible, "abc" and "ab" disable Ok; with it
    // hidden, "abc" is enough.
    if (m_repeatEdit->isVisibleTo(this))
        ok = ok && m_repeatEdit->text() == entered;
    m_repeatState->setState(ok);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

// accept and reject both end here, so a cancelled run also wipes what an earlier one left.
void PasswordDialog::done(int result)
{
    // Taken before the dialog hides, which empties the fields.
    m_acceptedPassword = result == QDialog::Accepted ? m_passwordEdit->text() : QString();
    clearFields();
    Dialog::done(result);
}

void PasswordDialog::showEvent(QShowEvent *event)
{
    // A password nobody took from the last run goes now.
    m_acceptedPassword = QString();
    resize(minimumSizeHint());
    m_passwordEdit->setFocus();
    Dialog::showEvent(event);
}

// Covers a dialog that is hidden without passing through done.
void PasswordDialog::hideEvent(QHideEvent *event)
{
    clearFields();
    Dialog::hideEvent(event);
}

void PasswordDialog::clearFields()
{
    // setText, unlike clear, also drops the edit history that still holds the text.
    m_passwordEdit->setText(QString());
    m_repeatEdit->setText(QString());
    m_passwordState->setState(false);
    m_repeatState->setState(false);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
}
