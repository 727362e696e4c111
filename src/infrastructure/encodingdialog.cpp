/*
 * Lets the user pick a text file's character set by eye. The constructor fills the list with codec
 * names, preselects one and shows the file decoded with it. Each change of the selection runs
 * onTry, which reads the file again and decodes it anew. The dialog converts and stores nothing
 * itself: the caller reads codecName() once the dialog has been accepted.
 */
#include "encodingdialog.h"

#include "qmr.h"
#include "qmyboxlayout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCodec>
#include <QTextStream>

namespace {

// The first fallback of the preselection, looked up among the offered names like any other entry.
const QString systemCodecEntry = QStringLiteral("System");
const char *const connectLabel = "EncodingDialog";

// The byte-oriented character sets: a text file in UTF-16 or UTF-32 is not
// what this choice is for.
QStringList offeredCodecNames()
{
    // UTF-8 passes the filter while UTF-16LE and utf-32 are dropped, whatever their case.
    // availableCodecs() lists aliases too, so one codec can be offered under several names.
    QStringList names;
    const QList<QByteArray> available = QTextCodec::availableCodecs();
    for (const QByteArray &name : available) {
        const QString text = QString::fromLatin1(name);
        if (!text.contains(QLatin1String("utf-16"), Qt::CaseInsensitive)
            && !text.contains(QLatin1String("utf-32"), Qt::CaseInsensitive))
            names.append(text);
    }
    // Case-sensitive order puts names in capitals before those in small letters.
    names.sort(Qt::CaseSensitive);
    return names;
}

} // namespace

EncodingDialog::EncodingDialog(const QString &fileName, const QString &codecName, QWidget *parent,
                               const char *objectName, bool modal, Qt::WindowFlags flags)
    : Dialog(parent, objectName, modal, flags)
    , m_fileName(fileName)
    , m_codecs(new QComboBox)
    , m_preview(new QPlainTextEdit)
{
    setWindowTitle(tr("Select data character set for text"));

    auto *codecLabel = new QLabel(tr("Data character set"));
    codecLabel->setToolTip(codecLabel->text());
    m_preview->setReadOnly(true);
    m_preview->setMinimumSize(400, 300);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));

    auto *layout = new QMyVBoxLayout;
    layout->addWidget(codecLabel);
    layout->addWidget(m_codecs);
    layout->addWidget(new QLabel(tr("If you see the correct text, data character set is correct and you may click 'OK'")));
    layout->addWidget(m_preview);
    layout->addWidget(buttons);
    setLayout(layout);

    const QStringList names = offeredCodecNames();
    m_codecs->addItems(names);
    // The comparison is exact, case included; a name that is not in the list moves on to the
    // fallbacks below.
    int selected = names.indexOf(codecName);
    if (selected < 0)
        selected = names.indexOf(systemCodecEntry);
    // Only Windows has a codec of that name; elsewhere the system's character set is the locale's.
    if (selected < 0)
        selected = names.indexOf(QString::fromLatin1(QTextCodec::codecForLocale()->name()));
    // If no fallback matched either, the index is still -1 and the box shows no choice.
    m_codecs->setCurrentIndex(selected);

    // Connected after the preselection, so that filling the box does not read the file; the
    // constructor then calls onTry once itself.
    connectAssert(bool(connect(m_codecs, &QComboBox::currentTextChanged, this, &EncodingDialog::onTry)), 99005,
                  connectLabel);
    connectAssert(bool(connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept)), 99006, connectLabel);
    connectAssert(bool(connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject)), 99007, connectLabel);

    // The preview of the first choice, so that the user can judge it before changing anything.
    onTry();
    resize(minimumSizeHint());
}

// Rejecting the dialog does not restore the earlier choice, so this is meaningful after acceptance
// only.
QString EncodingDialog::codecName() const
{
    return m_codecs->currentText();
}

void EncodingDialog::onTry()
{
    // A name without a codec is shown in the locale's character set instead of leaving the preview
    // empty.
    QTextCodec *codec = QTextCodec::codecForName(codecName().toLatin1());
    if (!codec)
        codec = QTextCodec::codecForLocale();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The failure takes the place of the preview text; the dialog stays open and usable.
        m_preview->setPlainText(tr("Cannot open file \"%1\"").arg(m_fileName));
        return;
    }
    QTextStream stream(&file);
    // The codec must be set before the first read, because readAll decodes with the one in force.
    stream.setCodec(codec);
    m_preview->setPlainText(stream.readAll());
}
