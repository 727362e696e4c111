/*
 * Builds the About box once, in the constructor: a head with captions on the left and values on
 * the right, then the note and the symbol count, set apart by lines. The version row joins the
 * release macros, the build number and the Qt version. A click on the mail address comes back
 * through openMail(), which hands the link on with the dialog as its parent widget.
 */
#include "aboutdialog.h"

#include "iconfaces.h"
#include "links.h"
#include "qmr.h"
#include "qmyboxlayout.h"
#include "version.h"

#include <QIcon>
#include <QFrame>
#include <QLabel>

namespace {

const char *const authorName = "The Quillmere developers";
const char *const mailAddress = "quillmere@example.org";
const int buildNumber = 1702;
const int sectionGap = 5;

// The frame is made without a parent; adding it to the layout gives it to the dialog. The name
// tells the two lines apart.
QFrame *separatorLine(const char *name)
{
    auto *line = new QFrame;
    line->setObjectName(QLatin1String(name));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
}

} // namespace

AboutDialog::AboutDialog(const QString &userSymbolsCount, QWidget *parent)
    : Dialog(parent, nullptr, true)
{
    setWindowIcon(createScaledIcon(QStringLiteral(":/AboutIcon")));
    setWindowTitle(tr("About"));

    const QString mail = QLatin1String(mailAddress);
    auto *mailLabel = new QLabel(tr("<a href=\"%1\">%2</a>").arg(QStringLiteral("mailto:%1").arg(mail), mail));
    // The two-argument arg() fills %1 and %2 in one pass; the later calls each take the lowest
    // place left, so the order of the calls matters. Here it gives "4.0 Beta 1 (build 1702)", then
    // the Qt version.
    const QString version = tr("%1 Beta %2 (build %3) [Qt %4]")
                                .arg(QLatin1String(RELEASE_VERSION), QLatin1String(RELEASE_VER_BETA))
                                .arg(buildNumber)
                                .arg(QLatin1String(QT_VERSION_STR));

    // Captions and values are separate columns, matched only by position: a row added to one needs
    // its partner in the other.
    auto *captions = new QMyVBoxLayout(true);
    captions->addWidget(new QLabel(tr("Author:")));
    captions->addWidget(new QLabel(tr("Email:")));
    captions->addWidget(new QLabel(tr("Version:")));
    auto *values = new QMyVBoxLayout(true);
    values->addWidget(new QLabel(QLatin1String(authorName)));
    values->addWidget(mailLabel);
    auto *versionLabel = new QLabel(version);
    versionLabel->setObjectName(QStringLiteral("version"));
    values->addWidget(versionLabel);
    auto *head = new QMyHBoxLayout(true);
    head->addLayout(captions);
    head->addStretch();
    head->addLayout(values);

    auto *note = new QLabel(tr("Please write to me by e-mail about any trouble with the program: lost text, "
                               "crashes, confusing behaviour or a missing function."));
    note->setWordWrap(true);
    auto *symbols = new QLabel(tr("User symbols: %1").arg(userSymbolsCount));
    symbols->setObjectName(QStringLiteral("userSymbols"));

    auto *layout = new QMyVBoxLayout;
    layout->addLayout(head);
    layout->addSpacing(sectionGap);
    layout->addWidget(separatorLine("Line0"));
    layout->addSpacing(sectionGap);
    layout->addWidget(note);
    layout->addSpacing(sectionGap);
    layout->addWidget(separatorLine("Line1"));
    layout->addSpacing(sectionGap);
    layout->addWidget(symbols);
    // The wrapped note needs its height for the width it gets: a dialog sized to
    // the bare minimum hint cut the note and squeezed the rows above it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setLayout(layout);
    resize(sizeHint());

    // QLabel emits linkActivated only while it does not open external links itself, which is its
    // default; switching that on would bypass openMail().
    connectAssert(bool(connect(mailLabel, &QLabel::linkActivated, this, &AboutDialog::openMail)), 30001,
                  "AboutDialog");
}

void AboutDialog::openMail(const QString &link)
{
    // Through the same gate as every other link, although the label only holds the mail address.
    openUrlText(link, this);
}
