/*
 * Runs the options dialog and keeps each option twice: as an accepted number and as the value
 * being edited in a spin box. The constructor fills the boxes from the numbers' defaults. OK
 * copies the boxes into the numbers and Cancel copies the numbers back, so one dialog object can
 * be run again and again and opens with what was last accepted.
 */
#include "formatoldtextdialog.h"

#include "qmr.h"
#include "qmyboxlayout.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

QSpinBox *spinBox(QWidget *parent, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    // The range must come before the value: a new spin box spans 0 to 99, so the -1 of the upper
    // limit would be clamped to 0.
    box->setRange(minimum, maximum);
    box->setValue(value);
    // Typed input outside the range goes to the nearer bound; Qt's default would bring back the
    // previous value.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return box;
}

QLabel *label(QWidget *parent, const QString &text, const QString &toolTip = QString())
{
    auto *made = new QLabel(text, parent);
    if (!toolTip.isEmpty())
        made->setToolTip(toolTip);
    return made;
}

QMyVBoxLayout *column(QWidget *top, QWidget *below)
{
    auto *layout = new QMyVBoxLayout(true);
    layout->addWidget(top);
    layout->addWidget(below);
    return layout;
}

} // namespace

// The boxes read m_from, m_to and m_tabSize, which are declared before them in the class and so
// already hold 3, -1 and 13 here.
FormatOldTextDialog::FormatOldTextDialog(QWidget *parent)
    : Dialog(parent, nullptr, true)
    , m_fromBox(spinBox(this, 0, 99, m_from))
    , m_toBox(spinBox(this, -1, 99, m_to))
    , m_tabSizeBox(spinBox(this, 1, 99, m_tabSize))
{
    auto *offsetRow = new QMyHBoxLayout(true);
    offsetRow->addWidget(label(this, tr("Paragraph line offset"), tr("Paragraph line offset")));
    offsetRow->addWidget(label(this, tr("from"), tr("from")));
    auto *offsetColumn = new QMyVBoxLayout(true);
    offsetColumn->addLayout(offsetRow);
    // The empty label fills the lower row, as the hints do under the boxes.
    offsetColumn->addWidget(new QLabel(this));

    auto *options = new QMyHBoxLayout;
    options->addLayout(offsetColumn);
    options->addLayout(column(m_fromBox, label(this, QStringLiteral("0, 1, 2, ..."))));
    options->addLayout(column(label(this, tr("to"), tr("to")), new QLabel(this)));
    options->addLayout(column(m_toBox, label(this, QStringLiteral("-1, 0, 1, 2, ..."))));

    auto *tabRow = new QMyHBoxLayout;
    tabRow->addStretch();
    tabRow->addWidget(label(this, tr("Tab size"), tr("Size of indentation")));
    tabRow->addWidget(m_tabSizeBox);
    tabRow->addStretch();

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setToolTip(tr("OK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setToolTip(tr("Cancel"));
    auto *buttons = new QMyHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *layout = new QMyVBoxLayout;
    layout->addLayout(options);
    layout->addLayout(tabRow);
    layout->addStretch();
    layout->addLayout(buttons);
    setLayout(layout);

    connectAssert(bool(connect(ok, &QPushButton::clicked, this, &FormatOldTextDialog::accept)), 0,
                  "FormatOldTextDialog ok");
    connectAssert(bool(connect(cancel, &QPushButton::clicked, this, &FormatOldTextDialog::reject)), 0,
                  "FormatOldTextDialog cancel");
    // Measured only after setLayout, because the hint comes from the finished layout.
    setFixedSize(minimumSizeHint());
    m_fromBox->setFocus();
}

// The numbers are stored as given while the boxes clamp, so callers pass values within the box
// ranges to keep both equal.
void FormatOldTextDialog::setValues(int from, int to, int tabSize)
{
    m_from = from;
    m_to = to;
    m_tabSize = tabSize;
    m_fromBox->setValue(from);
    m_toBox->setValue(to);
    m_tabSizeBox->setValue(tabSize);
}

// The numbers are stored before the base class ends the run, because the caller reads them once
// exec() returns.
void FormatOldTextDialog::accept()
{
    m_from = m_fromBox->value();
    m_to = m_toBox->value();
    m_tabSize = m_tabSizeBox->value();
    Dialog::accept();
}

// With 3 accepted and 5 typed, Cancel puts 3 back into the box.
void FormatOldTextDialog::reject()
{
    setValues(m_from, m_to, m_tabSize);
    Dialog::reject();
}
