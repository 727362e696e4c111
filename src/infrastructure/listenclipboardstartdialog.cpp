/*
 * Lets the user choose how clipboard listening files its finds, and remembers the choices between
 * runs. The constructor reads the stored values first, builds the widgets, then applies the values
 * to them. The getters ask the widgets directly, so they give the current state even before the
 * dialog is accepted. Accepting is the one path that writes to the registry; cancelling goes
 * straight to QDialog::reject and leaves the stored values as they were.
 */
#include "listenclipboardstartdialog.h"

#include "myregistry.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "textutils.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString positionKey = QStringLiteral("State/ListenClipboardDlgPos");
const QString topChildKey = QStringLiteral("State/ListenClipboardDlgIsTopChild");
const QString plainTextKey = QStringLiteral("State/ListenClipboardDlgOnlyPlainText");
const char *const connectLabel = "ListenClipboardStartDialog";

// Native settings give every value back as text after a restart.
bool storedBool(const QVariant &value, bool defaultValue)
{
    // A value that still has its bool type, such as the default handed to value(), needs no
    // parsing.
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    // Text in neither spelling counts as no setting: with a default of true, both "" and "yes"
    // give true.
    return defaultValue;
}

} // namespace

ListenClipboardStartDialog::ListenClipboardStartDialog(QWidget *parent)
    : Dialog(parent, nullptr, true)
    , m_defaultTemplate(tr("<Time>"))
    , m_templateEdit(new QLineEdit(m_defaultTemplate))
    , m_infoLabel(new QLabel)
    , m_topChild(new QRadioButton(tr("Top child")))
    , m_bottomChild(new QRadioButton(tr("Bottom child")))
    , m_plainText(new QCheckBox(tr("Plain text")))
{
    const MyRegistry registry;
    const QPoint position = pointFromText(registry.value(positionKey).toString());
    const bool topChild = storedBool(registry.value(topChildKey, true), true);
    const bool plainOnly = storedBool(registry.value(plainTextKey, false), false);

    // Widgets made without a parent get one when their layout is set on a widget, so in the end
    // the dialog owns them.
    auto *groupBox = new QGroupBox;
    auto *groupLayout = new QMyVBoxLayout;
    groupLayout->addWidget(m_infoLabel);
    groupLayout->addLayout(tightRow({m_topChild, m_bottomChild, m_plainText}));
    groupBox->setLayout(groupLayout);

    auto *templateRow = new QMyHBoxLayout(true);
    auto *defaultButton = new QPushButton(tr("Default"));
    templateRow->addStretch();
    templateRow->addWidget(m_templateEdit);
    templateRow->addWidget(defaultButton);
    templateRow->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setCenterButtons(true);

    auto *layout = new QMyVBoxLayout;
    layout->addWidget(groupBox);
    layout->addSpacing(20);
    layout->addWidget(new QLabel(tr("<p align=\"center\"><b>Template</b> of new subthemes</p>")));
    layout->addLayout(templateRow);
    layout->addWidget(buttons);
    layout->addStretch();
    setLayout(layout);

    // Both radio buttons are set from one value, so exactly one starts checked and storing the top
    // one is enough.
    m_topChild->setChecked(topChild);
    m_bottomChild->setChecked(!topChild);
    m_plainText->setChecked(plainOnly);

    connectAssert(bool(connect(buttons, &QDialogButtonBox::accepted, this, &ListenClipboardStartDialog::accept)),
                  99015, connectLabel);
    connectAssert(bool(connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject)), 99016, connectLabel);
    connectAssert(bool(connect(defaultButton, &QPushButton::released, this,
                               &ListenClipboardStartDialog::defaultPress)),
                  99017, connectLabel);

    // A stored point such as 120,80 is used; a zero or negative coordinate leaves the dialog where
    // it would open anyway.
    if (position.x() > 0 && position.y() > 0)
        move(position);
}

void ListenClipboardStartDialog::setInfoText(const QString &text)
{
    m_infoLabel->setText(text);
    // The smallest size depends on the label, so it is taken after the text is set.
    resize(minimumSizeHint());
}

QString ListenClipboardStartDialog::templateText() const
{
    return m_templateEdit->text();
}

bool ListenClipboardStartDialog::isTopChild() const
{
    return m_topChild->isChecked();
}

bool ListenClipboardStartDialog::isPlainTextOnly() const
{
    return m_plainText->isChecked();
}

void ListenClipboardStartDialog::defaultPress()
{
    m_templateEdit->setText(m_defaultTemplate);
}

// Stores the position and options before the base class ends the dialog.
void ListenClipboardStartDialog::accept()
{
    MyRegistry registry;
    registry.setValue(positionKey, pointToText(pos().x(), pos().y()));
    registry.setValue(topChildKey, isTopChild());
    registry.setValue(plainTextKey, isPlainTextOnly());
    Dialog::accept();
}
