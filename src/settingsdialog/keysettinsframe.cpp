/*
 * Edits up to three key sequences for one command at a time, with the tree row's text as the value
 * being worked on. loadPage fills the rows from the registry, and selecting a row runs
 * changeAction, which spreads its keys over the fields. applyKeys and resKeys write back to the
 * row alone; the registry changes when storePage parses every command row and updates its command.
 * Typing in a field reaches fieldUsed through textChanged, and m_filling silences that path while
 * the fields are being cleared.
 */
#include "keysettinsframe.h"

#include "correctedrichtextedit.h"
#include "keyaction.h"
#include "keysequenceeditor.h"
#include "qmyboxlayout.h"
#include "settingsdialogservices.h"
#include "shortcuts.h"
#include "textutils.h"
#include "texttohtml.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const int fieldMinimumWidth = 120;
const QLatin1Char contextSeparator('_');

// This text is both the first column of a row and the lookup key of commandRow. commandOf takes it
// apart again, so the two must agree on the separator.
QString storageKeyOf(const KeyAction *command)
{
    return keyActionContextName(command->context) + contextSeparator + command->name;
}

// The command registered under exactly this context and name.
KeyAction *registeredCommand(int context, const QString &name)
{
    const QList<KeyAction *> &commands = contextKeyActions(context);
    for (KeyAction *command : commands) {
        if (command->name == name)
            return command;
    }
    return nullptr;
}

// A field's text as one key sequence; empty when it names no key.
QKeySequence sequenceOf(const QString &text)
{
    // Each chord is stripped of its modifiers and compared with Qt::Key_unknown, which Qt gives
    // for a name it cannot read. One unreadable chord rejects the whole sequence, so a
    // half-understood text does not become a shorter shortcut.
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    for (int i = 0; i < sequence.count(); ++i) {
        if ((sequence[i] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown)
            return QKeySequence();
    }
    return sequence;
}

} // namespace

KeySettinsFrame::KeySettinsFrame(Settings *settings, const QString &title, QWidget *parent, const char *objectName,
                                 Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_tree(new QTreeWidget(this))
    , m_set(new QPushButton(tr("Set"), this))
    , m_reset(new QPushButton(tr("Reset"), this))
    , m_message(new CorrectedRichTextEdit(this, nullptr, 0, nullptr))
{
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({tr("Command"), tr("Description"), tr("Key sequence")});
    m_tree->header()->setSectionsMovable(false);
    m_tree->setRootIsDecorated(false);
    SettingsDialogServices *services = settingsDialogServices();
    // A negative width means that none is kept, and the column stays at Qt's default. The widths
    // are restored before saveState is connected below; otherwise setting the first column would
    // at once save the second at its default width.
    if (services->keysCommandWidth() >= 0)
        m_tree->setColumnWidth(CommandColumn, services->keysCommandWidth());
    if (services->keysDescriptionWidth() >= 0)
        m_tree->setColumnWidth(DescriptionColumn, services->keysDescriptionWidth());

    for (int i = 0; i < fieldCount; ++i) {
        auto *field = new KeySequenceEditor(this);
        field->setObjectName(QStringLiteral("keyField%1").arg(i + 1));
        field->setMinimumWidth(fieldMinimumWidth);
        // Fields open from left to right: changeAction enables the first for a command row, and
        // fieldUsed enables each following one once its predecessor holds text.
        field->setEnabled(false);
        m_fields.append(field);
        connect(field, &QLineEdit::textChanged, this, [this, i] { fieldChanged(i); });
    }

    m_message->setReadOnly(true);
    m_message->setLineWrap(false);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setCursorWidth(0);
    const QFontMetrics metrics(m_message->font());
    // Exactly one line of text plus the frame at top and bottom, which suits an area whose scroll
    // bars are off.
    m_message->setFixedHeight(metrics.ascent() + metrics.descent() + 2 * m_message->frameWidth());

    QmrAction *setAction = addPageAction("SettingsSetKeySequences", kacSettingsKeys, m_set, tr("Set key sequences"));
    QmrAction *resetAction = addPageAction("SettingsResetKeySequences", kacSettingsKeys, m_reset,
                                           tr("Reset key sequences to factory value"));
    connect(m_set, &QPushButton::clicked, this, &KeySettinsFrame::applyKeys);
    connect(setAction, &QAction::triggered, this, &KeySettinsFrame::applyKeys);
    connect(m_reset, &QPushButton::clicked, this, &KeySettinsFrame::resKeys);
    connect(resetAction, &QAction::triggered, this, &KeySettinsFrame::resKeys);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &KeySettinsFrame::changeAction);
    connect(m_tree->header(), &QHeaderView::geometriesChanged, this, &KeySettinsFrame::saveState);
    connect(m_tree->header(), &QHeaderView::sectionResized, this, &KeySettinsFrame::saveState);

    auto *commands = new QGroupBox(tr("Commands"), this);
    auto *commandsLayout = new QMyVBoxLayout;
    commandsLayout->addWidget(m_tree);
    commands->setLayout(commandsLayout);
    auto *sequences = new QGroupBox(tr("Key sequences"), this);
    auto *fields = new QMyHBoxLayout;
    for (int i = 0; i < fieldCount; ++i) {
        fields->addWidget(new QLabel(QString::number(i + 1), sequences));
        fields->addWidget(m_fields.at(i));
    }
    fields->addWidget(m_set);
    fields->addWidget(m_reset);
    sequences->setLayout(fields);

    auto *layout = new QMyVBoxLayout;
    layout->addWidget(createHeading());
    layout->addWidget(commands, 1);
    layout->addWidget(sequences);
    layout->addWidget(m_message);
    layout->addLayout(createResetRow());
    setLayout(layout);
}

void KeySettinsFrame::loadPage(int source)
{
    m_tree->clear();
    QVector<QTreeWidgetItem *> groups;
    // Every group gets its heading even when it has no commands, so that a command's group number
    // can index this vector directly.
    for (int group = 0; group < keyActionGroupCount; ++group)
        groups.append(new QTreeWidgetItem(m_tree, QStringList{keyActionGroupName(group)}));
    const QList<KeyAction *> commands = allKeyActions();
    for (const KeyAction *command : commands) {
        // A command with a group number outside the registry's range gets no row, and storePage
        // therefore leaves its keys alone.
        if (command->group < 0 || command->group >= keyActionGroupCount)
            continue;
        const QList<QKeySequence> &keys = source == FactoryValues ? command->defaultKeys : command->currentKeys;
        new QTreeWidgetItem(groups.at(command->group),
                            QStringList{storageKeyOf(command), command->description, keysToString(keys)});
    }
    m_tree->expandAll();
    // The rows are new, so the fields must drop whatever the previously selected command left in
    // them.
    changeAction();
}

// Neither argument matters here: any call writes the keys of all rows to the registry. Edits typed
// into the fields but not yet applied to a row are not included.
void KeySettinsFrame::storePage(bool, bool)
{
    for (int g = 0; g < m_tree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = m_tree->topLevelItem(g);
        for (int c = 0; c < group->childCount(); ++c) {
            const QTreeWidgetItem *row = group->child(c);
            if (KeyAction *command = commandOf(row)) {
                // The keys are assigned before updateActions is called, so that the update works
                // from the new list.
                command->currentKeys = keysFromString(row->text(KeysColumn));
                command->updateActions();
            }
        }
    }
}

QTreeWidgetItem *KeySettinsFrame::commandRow(const QString &storageKey) const
{
    const QList<QTreeWidgetItem *> found = m_tree->findItems(storageKey, Qt::MatchExactly | Qt::MatchRecursive,
                                                             CommandColumn);
    // The recursive search also covers the group headings; a match without a parent is a heading
    // and is passed over.
    for (QTreeWidgetItem *row : found) {
        if (row->parent())
            return row;
    }
    return nullptr;
}

KeyAction *KeySettinsFrame::commandOf(const QTreeWidgetItem *row) const
{
    if (!row || !row->parent())
        return nullptr;
    // The split must leave the bare command name in this variable, because registeredCommand
    // compares it with command->name and the row holds context and name joined.
    QString name = row->text(CommandColumn);
    const int context = splitSettingsItemName(name);
    return registeredCommand(context, name);
}

void KeySettinsFrame::changeAction()
{
    // Clearing the first field while the second still holds text would otherwise count as a
    // deletion by the user, and fieldUsed would move the second sequence up into it.
    m_filling = true;
    for (KeySequenceEditor *field : qAsConst(m_fields)) {
        field->setText(QString());
        field->setEnabled(false);
    }
    // The flag has to drop before fillFields runs, since filling relies on fieldUsed to enable the
    // following fields.
    m_filling = false;
    const QTreeWidgetItem *row = m_tree->currentItem();
    if (!row || !row->parent())
        return;
    m_fields.first()->setEnabled(true);
    fillFields(row);
}

void KeySettinsFrame::fillFields(const QTreeWidgetItem *row)
{
    // The reader of stored keys splits the list, so that "Ctrl+," and the
    // chords of one sequence stay whole.
    const QList<QKeySequence> keys = keysFromString(row->text(KeysColumn));
    // Setting a text fires textChanged, which enables the next field. A row with the single key
    // "Ctrl+S" thus ends with field 1 filled, field 2 empty but enabled, and field 3 disabled.
    for (int i = 0; i < fieldCount && i < keys.size(); ++i) {
        const QString text = keys.at(i).toString(QKeySequence::PortableText);
        if (!text.isEmpty())
            m_fields.at(i)->setText(text);
    }
}

void KeySettinsFrame::fieldChanged(int index)
{
    // The last field has no successor to enable or to take a text from, so a change at index 2
    // goes no further.
    const bool used = !m_fields.at(index)->text().isEmpty();
    if (index == 0)
        using1(used);
    else if (index == 1)
        using2(used);
}

void KeySettinsFrame::using1(bool used)
{
    fieldUsed(0, used);
}

void KeySettinsFrame::using2(bool used)
{
    fieldUsed(1, used);
}

void KeySettinsFrame::fieldUsed(int index, bool used)
{
    // The index must be below fieldCount - 1, because the field after it is used as well.
    if (m_filling || !m_tree->currentItem())
        return;
    KeySequenceEditor *field = m_fields.at(index);
    KeySequenceEditor *next = m_fields.at(index + 1);
    const KeyAction *command = commandOf(m_tree->currentItem());
    const QList<KeyAction *> conflicts =
        command ? findKeyConflicts(command, sequenceOf(scrubControlChars(field->text()))) : QList<KeyAction *>();
    if (!conflicts.isEmpty() && !field->text().isEmpty()) {
        QStringList keys;
        for (const KeyAction *other : conflicts)
            keys.append(storageKeyOf(other));
        // Both texts go in with one arg call, so a "%2" typed into the field is not taken for a
        // placeholder.
        showMessage(tr("<%1> conflicts with %2").arg(field->text(), keys.join(QStringLiteral(", "))));
    } else {
        showMessage(QString());
    }
    if (used) {
        next->setEnabled(true);
    } else if (!next->text().isEmpty()) {
        // The later sequence moves up into the emptied field.
        const QString moved = next->text();
        // Both setText calls re-enter this method through textChanged, and that carries the move
        // along. With A, B, C and A deleted, field 1 takes B; emptying field 2 then pulls C up
        // from field 3, leaving B, C and an empty field.
        field->setText(moved);
        next->setText(QString());
    } else {
        next->setEnabled(false);
    }
}

// Callers pass plain text. It is escaped here, so the angle brackets around a key sequence show as
// characters instead of being read as a tag.
void KeySettinsFrame::showMessage(const QString &text)
{
    if (text.isEmpty())
        m_message->clear();
    else
        m_message->setHtml(textToParagraphs(text.toHtmlEscaped(), -1, QColor(Qt::yellow), 0));
}

void KeySettinsFrame::applyKeys()
{
    QTreeWidgetItem *row = m_tree->currentItem();
    if (!row || !row->parent())
        return;
    QList<QKeySequence> keys;
    // Reading stops at the first disabled or empty field. If that is field 1, the list stays empty
    // and the command loses its keys in the row.
    for (const KeySequenceEditor *field : qAsConst(m_fields)) {
        const QString text = scrubControlChars(field->text());
        if (!field->isEnabled() || text.isEmpty())
            break;
        const QKeySequence sequence = sequenceOf(text);
        if (sequence.isEmpty()) {
            // The row is written after the loop, so one bad field leaves all its former keys in
            // place.
            showMessage(tr("<%1> is not a key sequence").arg(text));
            return;
        }
        keys.append(sequence);
    }
    row->setText(KeysColumn, keysToString(keys));
}

void KeySettinsFrame::resKeys()
{
    QTreeWidgetItem *row = m_tree->currentItem();
    const KeyAction *command = commandOf(row);
    if (!command)
        return;
    // The defaults go into the row first, because changeAction refills the fields from the row's
    // text.
    row->setText(KeysColumn, keysToString(command->defaultKeys));
    changeAction();
}

void KeySettinsFrame::saveState()
{
    settingsDialogServices()->setKeysColumnWidths(m_tree->columnWidth(CommandColumn),
                                                  m_tree->columnWidth(DescriptionColumn));
}
