/*
 * Edits the list of text replacements used when saving to HTML, and the charset named in the
 * document's meta line. Loading parses the stored list text into table rows, and storing builds
 * the same kind of text from the rows again. The charset has three states packed into one string:
 * empty for no meta line, a fixed word for the data character set, or a name typed by the user.
 * checkPage tests the table and the typed name, and storePage then takes both as they are.
 */
#include "htmlsubstsettingsframe.h"

#include "diagnostics.h"
#include "keyaction.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "stringtree.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextCodec>
#include <QToolButton>

#include <memory>

namespace {

// The charset value that stands for the document's data character set.
const QLatin1String dataCharsetValue("default");
const int charsetIndent = 20;
const int charsetEditWidth = 60;
const int buttonIconSide = 16;

// The pairs of a list text in the order written: the page shows what the user
// wrote, while the settings table keeps its own order for matching.
QList<QPair<QString, QString>> pairsOf(const QString &text)
{
    // Stays empty when the text cannot be parsed, cannot be flattened to pairs or holds no list,
    // so the page then shows an empty table.
    QList<QPair<QString, QString>> pairs;
    int errorPos = -1;
    // The tree owns its nodes and is freed on return, so the loop below copies the strings out and
    // keeps no node pointer.
    std::unique_ptr<StringTree> tree(parseStringTree(text, errorPos));
    if (!tree || errorPos != -1 || !tree->flattenToPairs() || !tree->firstChild())
        return pairs;
    // The root's first child is the list and its children are the pairs; after flattenToPairs each
    // one carries the "from" text in name and the "to" text in text.
    for (const StringTree *pair = tree->firstChild()->firstChild(); pair; pair = pair->nextSibling())
        pairs.append({pair->name, pair->text});
    return pairs;
}

} // namespace

HTMLSubstTable::HTMLSubstTable(QWidget *parent)
    : BaseTable(parent, nullptr)
{
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("From"), tr("To")});
    setRowCount(0);
}

HTMLSubstSettingsFrame::HTMLSubstSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                               const char *objectName, Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_table(new HTMLSubstTable(this))
    , m_addCharset(new QCheckBox(tr("Add HTML Charset Meta"), this))
    , m_useDataCharset(new QRadioButton(tr("Use \"Data character set\""), this))
    , m_setCharset(new QRadioButton(tr("Set Charset"), this))
    , m_charsetChoice(new QButtonGroup(this))
    , m_charset(new QLineEdit(this))
{
    m_addCharset->setToolTip(tr("Specifies, whether to add HTML Charset of the text of the HTML document. If not to "
                                "add a Meta-line, the document can be distinguished incorrectly"));
    m_useDataCharset->setToolTip(tr("If it is checked, as HTML Charset the name of the data character set of the "
                                    "document undertakes. Generally data character set not always coincides with "
                                    "the correct HTML Charset value."));
    m_setCharset->setToolTip(tr("Set the correct HTML Charset value in editor field"));
    // Set before the toggled signal is connected, so no slot runs yet. With the exclusive group it
    // also means that one of the two buttons is always checked.
    m_useDataCharset->setChecked(true);
    m_charsetChoice->setExclusive(true);
    m_charsetChoice->addButton(m_useDataCharset);
    m_charsetChoice->addButton(m_setCharset);
    m_charset->setMinimumWidth(scaledSide(charsetEditWidth));

    QToolButton *add = createToolButton(QStringLiteral(":/Plus"), 1, buttonIconSide);
    QToolButton *remove = createToolButton(QStringLiteral(":/Delete"), 1, buttonIconSide);
    QmrAction *addRowAction = addPageAction("TableAddRow", kacBaseTable, add, tr("Add row"));
    QmrAction *removeRowAction = addPageAction("TableRemoveRow", kacBaseTable, remove, tr("Delete current row"));
    // The page action and the button lead to the same table slot, so a row is added the same way
    // from either; removal is wired alike.
    connect(addRowAction, &QAction::triggered, m_table, &BaseTable::addRow);
    connect(removeRowAction, &QAction::triggered, m_table, &BaseTable::removeRow);
    connectAssert(bool(connect(add, &QToolButton::released, m_table, &BaseTable::addRow)), 3011,
                  "SettingsDialog015");
    connectAssert(bool(connect(remove, &QToolButton::released, m_table, &BaseTable::removeRow)), 3012,
                  "SettingsDialog016");
    connectAssert(bool(connect(m_addCharset, &QCheckBox::stateChanged, this,
                               &HTMLSubstSettingsFrame::setEnabledWhenAddCharset)),
                  3013, "SettingsDialog0141");
    // Listening to one button is enough: in an exclusive pair, choosing the other unchecks this
    // one and emits toggled(false).
    connectAssert(bool(connect(m_useDataCharset, &QRadioButton::toggled, this,
                               &HTMLSubstSettingsFrame::setDisabledEditCharset)),
                  3014, "SettingsDialog0141");

    // The heading and the reset row are added by hand because this page sets its own layout, where
    // the table has the stretch factor and takes the spare height.
    auto *layout = new QMyVBoxLayout;
    layout->addWidget(createHeading());
    layout->addWidget(new QLabel(tr("Replace symbols when save to HTML"), this));
    layout->addWidget(m_table, 1);
    auto *rowButtons = new QMyHBoxLayout(true);
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    layout->addLayout(rowButtons);
    auto *meta = new QMyHBoxLayout(true);
    meta->addWidget(m_addCharset);
    layout->addLayout(meta);
    auto *charset = new QMyHBoxLayout(true);
    charset->addStretch();
    charset->addSpacing(scaledSide(charsetIndent));
    charset->addWidget(m_useDataCharset);
    charset->addWidget(m_setCharset);
    charset->addWidget(m_charset);
    charset->addStretch();
    layout->addLayout(charset);
    layout->addLayout(createResetRow());
    setLayout(layout);
    // The box starts unchecked, so no signal would come to disable the charset controls at the
    // start.
    setEnabledWhenAddCharset(Qt::Unchecked);
}

void HTMLSubstSettingsFrame::setEnabledWhenAddCharset(int state)
{
    const bool enabled = state == Qt::Checked;
    m_useDataCharset->setEnabled(enabled);
    m_setCharset->setEnabled(enabled);
    // The name field needs both conditions: the meta line switched on and the data character set
    // not chosen.
    m_charset->setEnabled(enabled && !m_useDataCharset->isChecked());
}

void HTMLSubstSettingsFrame::setDisabledEditCharset(bool checked)
{
    m_charset->setEnabled(!checked);
}

void HTMLSubstSettingsFrame::loadPage(int source)
{
    // Drops the rows of an earlier load, so a shorter or unreadable list leaves none of them
    // behind.
    m_table->setRowCount(0);
    const QString listText = source == CurrentValues ? settings()->sValue(sidSaveToHTMLAutoSubst)
                                                     : textSetting(sidSaveToHTMLAutoSubst, source);
    const QList<QPair<QString, QString>> pairs = pairsOf(listText);
    for (int row = 0; row < pairs.size(); ++row) {
        m_table->setRowCount(row + 1);
        m_table->setCellText(row, 0, pairs.at(row).first);
        m_table->setCellText(row, 1, pairs.at(row).second);
    }

    const QString charset = textSetting(sidhtmlCharset, source);
    // With no charset stored, the buttons and the name field keep what they had; they are only
    // disabled below.
    if (charset.isEmpty()) {
        m_addCharset->setChecked(false);
    } else if (charset == dataCharsetValue) {
        m_addCharset->setChecked(true);
        m_useDataCharset->setChecked(true);
    } else {
        m_addCharset->setChecked(true);
        m_setCharset->setChecked(true);
        m_charset->setText(charset);
    }
    // Runs last and directly, since the setters above emit nothing when a value is unchanged. It
    // settles the enabled state from the final choice of buttons.
    setEnabledWhenAddCharset(charset.isEmpty() ? Qt::Unchecked : Qt::Checked);
}

bool HTMLSubstSettingsFrame::isKnownCharsetName(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Qt lists codecs with their aliases, and case is ignored, so "utf-8" matches "UTF-8". The
    // name has to match whole.
    const QList<QByteArray> available = QTextCodec::availableCodecs();
    for (const QByteArray &codec : available) {
        if (name.compare(QString::fromLatin1(codec), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HTMLSubstSettingsFrame::reportPageError(const QString &text)
{
    showReport(tr("Error on \"HTML Subst\" page"), text, this, false, ReportCriticalKind);
}

bool HTMLSubstSettingsFrame::checkPage()
{
    // Goes from the last row up and stops at the first empty cell, so only one report appears. An
    // empty second cell passes, which allows a symbol to be replaced by nothing.
    for (int row = m_table->rowCount() - 1; row >= 0; --row) {
        if (m_table->cellText(row, 0).isEmpty()) {
            reportPageError(tr("Cell of first column cannot be empty."));
            return false;
        }
    }
    // A name is tested only when it is the one to be stored; leftover text in a disabled field
    // does not block the page.
    if (m_addCharset->isChecked() && m_setCharset->isChecked()) {
        const QString name = scrubbedText(m_charset);
        if (!isKnownCharsetName(name)) {
            reportPageError(tr("\"%1\" is not the name of a character set.").arg(name));
            return false;
        }
    }
    return true;
}

// Writes the form pairsOf reads. Rows A to B and C to D give the shape ((A,B),(C,D)), with each
// cell passed through escapeString; a table without rows gives "()".
QString HTMLSubstSettingsFrame::substitutionListText() const
{
    QString text = QStringLiteral("(");
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (row > 0)
            text += QLatin1Char(',');
        text += QLatin1Char('(') + escapeString(m_table->cellText(row, 0), true) + QLatin1Char(',')
                + escapeString(m_table->cellText(row, 1), true) + QLatin1Char(')');
    }
    return text + QLatin1Char(')');
}

void HTMLSubstSettingsFrame::storePage(bool asDefault, bool)
{
    const QString text = substitutionListText();
    const QString error = settings()->setHtmlSubstList(text, nullptr, asDefault);
    if (!error.isEmpty() && !asDefault)
        showReport(tr("Error in \"HTML Subst\" setting"), error, this, false, ReportCriticalKind);
    // Stays empty when the box is off, which loadPage reads back as no meta line. A typed name is
    // scrubbed just as in checkPage, so the stored name is the tested one.
    QString charset;
    if (m_addCharset->isChecked())
        charset = m_useDataCharset->isChecked() ? QString(dataCharsetValue) : scrubbedText(m_charset);
    storeSValue(sidhtmlCharset, charset, asDefault);
}
