// Encrypted branches: closing a branch into its coded block with placeholder
// themes for its marks and links, opening it again through the reader, the
// one password of the document, and the closed form the writer stores for a
// branch that is open in memory.

#include "quilldata.h"

#include "branchinstring.h"
#include "datafileformat.h"
#include "diagnostics.h"
#include "documentwindow.h"
#include "encodeqi.h"
#include "passworddialog.h"
#include "undoredo.h"
#include "wipe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScopedValueRollback>
#include <QTextStream>

namespace {

inline constexpr char codedBlockEnd[] = "<!--END-->";
// The plaintext is data-file text in UTF-8, whatever the document's character set.
inline constexpr char plaintextCodecName[] = "UTF-8";
const int plaintextWriteFlags = WriteBranch | WriteRootLinkAsIs;
const QChar lineFeed = QLatin1Char('\n');

QuillData::PasswordQuestion &passwordQuestion()
{
    static QuillData::PasswordQuestion question;
    return question;
}

} // namespace

QuillData::PasswordDialogHolder::~PasswordDialogHolder()
{
    delete dialog.data();
}

void QuillData::setPasswordQuestion(PasswordQuestion question)
{
    passwordQuestion() = std::move(question);
}

QString QuillData::askPassword(bool withRepeat, const QString &label)
{
    // A long wait for the user is no stalled operation.
    const bool watchdogPaused = m_undoRedo && m_undoRedo->pauseWatchdog(true);
    if (DocumentWindow *window = documentWindow())
        window->setWindowUpdatesEnabled(mainWindow(), true);
    QString answer;
    if (passwordQuestion()) {
        answer = passwordQuestion()(withRepeat, label, mainWindow());
    } else {
        if (!m_passwordDialog.dialog)
            m_passwordDialog.dialog = new PasswordDialog(mainWindow());
        PasswordDialog *dialog = m_passwordDialog.dialog;
        // The dialog opens with empty fields: a held password is never shown again.
        dialog->setRepeatVisible(withRepeat);
        dialog->setInfoText(label);
        dialog->resize(dialog->minimumSizeHint());
        const bool accepted = dialog->exec() == QDialog::Accepted;
        // The main window may have taken the dialog with it meanwhile.
        QString typed = m_passwordDialog.dialog ? m_passwordDialog.dialog->password() : QString();
        if (accepted)
            answer.swap(typed);
        wipeString(typed);
    }
    if (watchdogPaused)
        m_undoRedo->pauseWatchdog(false);
    return answer;
}

bool QuillData::isFormerPlaceholder(const QuillItem *theme)
{
    if (!theme || theme->firstChild() || !theme->getText(QuillItem::colText).isEmpty())
        return false;
    const QString name = theme->getText(QuillItem::colName);
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString QuillData::codedBlock(QuillItem *root, const QString &password, bool *ok)
{
    *ok = false;
    if (!root || password.isEmpty())
        return QString();
    BranchInString plaintext;
    QTextStream *stream = plaintext.writeStream();
    QString codecName = QLatin1String(plaintextCodecName);
    // The CRC line is added here, so that no unwiped copy of the plaintext is made for it.
    const int result = saveDataToStream(*stream, root, nullptr, plaintextWriteFlags, nullptr, nullptr,
                                        QLatin1String(bufferFileName), root, false, codecName, false, false, true);
    stream->flush();
    if ((result & ~WriteReferencesBit) != 0 || plaintext.text().isEmpty())
        return QString();
    QByteArray bytes = plaintext.text().toUtf8();
    plaintext.clear();
    const QByteArray crcLine = crcLineFor(bytes).toLatin1();
    // One buffer for the whole padded plaintext: every growth would free an unwiped copy.
    reserveWiped(bytes, paddedCipherSize(bytes.size() + crcLine.size()));
    bytes += crcLine;
    const QString body = encodeBranchBytes(bytes, password);
    *ok = true;
    return QLatin1String(codedMarker) + lineFeed + body + lineFeed + QLatin1String(codedBlockEnd);
}

bool QuillData::encodeAndReplaceBranch(QuillItem *theme, const QString &password)
{
    if (!theme || isCodedText(theme))
        return false;
    QuillItem *root = findMark(theme);
    if (!root || !root->isCoded())
        return false;
    emit needCollapse(root);
    closeOpenedBranches(root, root);
    bool ok = false;
    const QString block = codedBlock(root, password, &ok);
    if (!ok)
        return false;

    beginEditTree();
    beginUndoSeries();
    // The marks and links of the branch wait in the transfer theme while the branch is emptied.
    QuillItem *holder = nullptr;
    QuillItem *parent = root->parent();
    if (!parent) {
        holder = new QuillItem(this);
        parent = holder;
    }
    QuillItem *transfer = insertTopChild(parent, QString(), QString());
    bool result = transfer != nullptr;
    bool emptied = false;
    if (!result)
        assertReport(false, 18058, QStringLiteral("LinkListView::encodeAndReplaceBranch"));
    if (result) {
        // A mark or link that could not move still stands in the branch; the
        // block holds it all, so it is stored all the same.
        result = moveOutMarksAndLinks(root, transfer);
        assertReport(result, 18072, QStringLiteral("LinkListView::encodeAndReplaceBranch1"));
        emptied = true;
        for (QuillItem *child = transfer->firstChild(); child; child = child->nextSibling())
            setThemeName(child, QString::number(qAbs(qint64(child->getMarkLinkId()))));
        if (result) {
            result = takeItemAndInsertItem(transfer, root);
            assertReport(result, 18059, QStringLiteral("LinkListView::encodeAndReplaceBranch2"));
        }
        if (result) {
            result = allChildrenAsSibling(transfer);
            assertReport(result, 18060, QStringLiteral("LinkListView::encodeAndReplaceBranch3"));
        }
        // Only an empty transfer theme goes: a failed move leaves the marks visible.
        int answer = -1;
        if (!transfer->firstChild())
            deleteItem(transfer, false, &answer);
    }
    if (holder && !holder->firstChild())
        destroyBranch(holder);
    // Once emptied, the branch lives on only in the block: it is stored even when a later step failed.
    if (result || emptied)
        setDescription(root, block, true);
    endUndoSeries();
    endEditTree(true);
    return isClosedCodedTheme(root);
}

bool QuillData::markBranchCoded(QuillItem *theme)
{
    if (!theme || theme == m_root)
        return false;
    // A link stands for its mark's branch, which is the one tested.
    QuillItem *mark = findMark(theme);
    if (!mark || !canCodeBranch(mark) || codedBranchRoot(mark->parent()))
        return false;
    QString answer = askPassword(true, tr("<p>Enter password for <b>encrypt</b></p>"));
    if (answer.isEmpty())
        return false;
    beginEditTree();
    beginUndoSeries();
    if (answer != m_password)
        changePassword(answer, nullptr);
    wipeString(answer);
    mark->setCoded(true);
    endUndoSeries();
    endEditTree(true);
    return true;
}

bool QuillData::closeCodedBranch(QuillItem *theme)
{
    const int modified = m_modifiedState;
    beginEditTree();
    beginUndoSeries();
    bool result = true;
    // A branch encrypted for the first time changes the file; closing an opened one does not.
    bool newlyCoded = false;
    if (!theme || !isCoded(theme)) {
        result = markBranchCoded(theme);
        newlyCoded = result;
    }
    if (result && !isClosedCodedTheme(theme))
        result = encodeAndReplaceBranch(theme, m_password);
    endUndoSeries();
    endEditTree(true);
    emit internalUpdateTheme(nullptr, QuillItem::colWholeTheme);
    if (!m_isLoad)
        emitDataModified(newlyCoded || modified != 0);
    return result;
}

bool QuillData::runCodedAction(QuillItem *theme, bool encode)
{
    if (!m_undoRedo || !m_undoRedo->isEnabled())
        return encode ? closeCodedBranch(theme) : openCodedBranch(theme);
    if (!theme)
        return false;
    std::unique_ptr<EncodeQI> action;
    if (encode)
        action = std::make_unique<EncodeQI>(this, theme, m_undoRedo);
    else
        action = std::make_unique<DecodeQI>(this, theme, m_undoRedo);
    action->redo();
    const bool result = action->result();
    pushOrDiscard(m_undoRedo, std::move(action));
    // The steps before no longer fit the tree: nothing is left to undo.
    m_undoRedo->requestClear();
    return result;
}

bool QuillData::encodeBranch(QuillItem *theme)
{
    return runCodedAction(theme, true);
}

bool QuillData::decodeBranch(QuillItem *theme)
{
    return runCodedAction(theme, false);
}

int QuillData::decodeBranchWithPassword(QuillItem *theme, const QString &password)
{
    QuillItem *root = findMark(theme);
    if (!root)
        return DecodeNotCodedBlock;
    const QString codedText = getDescription(root, false);
    QString text = codedText;
    text.remove(lineFeed);
    const QLatin1String start(codedMarker);
    const QLatin1String end(codedBlockEnd);
    if (text.size() < start.size() + end.size() || !text.startsWith(start) || !text.endsWith(end))
        return DecodeNotCodedBlock;
    const QString body = text.mid(start.size(), text.size() - start.size() - end.size());

    // A copy of the branch without the other ends of its marks and links
    // keeps those placeholders as ordinary themes: they are dropped as well.
    QList<QuillItem *> placeholders;
    for (QuillItem *child = root->firstChild(); child; child = child->nextSibling()) {
        if (!child->isMark() && !child->isLink() && !isFormerPlaceholder(child))
            return DecodePlaceholdersBroken;
        placeholders.append(child);
    }

    QByteArray bytes;
    if (tryDecodeBranchString(body, bytes, password) == 1)
        return DecodeWrongPassword;
    bool hasLine = false;
    if (!checkCrcBytes(bytes, &hasLine) || !hasLine) {
        wipeBytes(bytes);
        return DecodeWrongPassword;
    }
    QString plaintext = QString::fromUtf8(bytes.constData(), bytes.size() - crcLineLength);
    wipeBytes(bytes);

    // Kept until the plaintext has loaded: a failed load gives the closed branch back.
    MLStorage registry;
    m_storage.copyUR(&registry);
    setCurrentFormatVersion();
    setItemDescription(root, QString(), false);
    bool loaded = false;
    {
        const QScopedValueRollback<bool> handlingPlaintext(m_handlingPlaintext, true);
        loaded = loadDataFromStream(plaintext, root, LoadIntoItem | LoadBuffer, nullptr, QDateTime::currentDateTime(),
                                    QLatin1String(bufferFileName), true, nullptr, false, &placeholders, true, false);
    }
    wipeString(plaintext);
    if (!loaded) {
        restoreClosedBranch(root, codedText, registry, placeholders);
        return DecodeLoadFailed;
    }

    const QScopedValueRollback<int> linksAnswer(m_deleteLinksAnswer, -1);
    for (QuillItem *placeholder : qAsConst(placeholders)) {
        int answer = -1;
        if (placeholder->parent() == root)
            deleteItem(placeholder, false, &answer);
    }
    return DecodeDone;
}

void QuillData::restoreClosedBranch(QuillItem *root, const QString &codedText, const MLStorage &registry,
                                    const QList<QuillItem *> &children)
{
    // Nothing recorded may point at what is put back by hand.
    if (m_undoRedo && m_undoRedo->isEnabled())
        m_undoRedo->discardHistory();
    registry.copyUR(&m_storage);
    for (MarkRecord *record = m_storage.firstRecord(); record; record = m_storage.nextRecord(record)) {
        if (record->mark)
            record->mark->setIntUR(QuillItem::colMarkLinkId, record->id);
        for (LinkNode *node = record->links; node; node = node->next) {
            if (node->item)
                node->item->setIntUR(QuillItem::colMarkLinkId, -record->id);
        }
    }
    // What the load made is dropped; the placeholders stay.
    QList<QuillItem *> loaded;
    for (QuillItem *child = root->firstChild(); child; child = child->nextSibling()) {
        if (!children.contains(child))
            loaded.append(child);
    }
    for (QuillItem *theme : qAsConst(loaded)) {
        for (QuillItem *node = theme; node; node = node->nextInBranch(theme))
            decItemCounterUR();
        destroyUnrecorded(theme);
    }
    root->setTextUR(QuillItem::colText, codedText);
    emit internalUpdateTheme(root, QuillItem::colWholeTheme);
}

bool QuillData::openCodedBranch(QuillItem *theme)
{
    if (!theme || !isCodedText(theme))
        return false;
    if (codedBranchRoot(theme->parent())) {
        showError(tr("Put theme outof encrypted theme for open it"), mainWindow());
        return false;
    }
    QuillItem *root = codedBranchRoot(findMark(theme));
    if (!root)
        return false;
    const int modified = m_modifiedState;
    beginEditTree();
    beginUndoSeries();
    bool result = hasPassword() && decodeBranchWithPassword(root, m_password) == DecodeDone;
    QString prompt = tr("<p>Enter password for <b>decrypt</b></p>");
    while (!result) {
        QString answer = askPassword(false, prompt);
        if (answer.isEmpty())
            break;
        const int code = decodeBranchWithPassword(root, answer);
        if (code == DecodeDone) {
            changePassword(answer, root);
            result = true;
        } else {
            prompt = tr("<p align=center>Password is wrong.<br><b>Try again</b>");
            if (code != DecodeWrongPassword)
                prompt += QStringLiteral("[Code #%1]").arg(code);
        }
        wipeString(answer);
    }
    endUndoSeries();
    endEditTree(true);
    emit internalUpdateTheme(nullptr, QuillItem::colWholeTheme);
    if (!m_isLoad)
        emitDataModified(modified != 0);
    return result;
}

bool QuillData::setDocumentPassword(const QString &newPassword, QuillItem *excepted)
{
    // Every opened branch belongs to the one password held: those of the old one close with it.
    if (hasPassword())
        closeOpenedBranches(m_root, findMark(excepted));
    const QString replacement = newPassword;
    wipeString(m_password);
    m_password = replacement;
    if (m_undoRedo)
        m_undoRedo->requestClear();
    return true;
}

void QuillData::closeOpenedBranches(QuillItem *branch, QuillItem *keep)
{
    BranchStatistics found;
    codedRoots(&found, branch, WalkPlain);
    // The innermost first: closing a branch destroys what lies inside it, which
    // comes after it in the walk, so each closes after all it holds, and each
    // inner one keeps a block of its own.
    for (int i = found.codedRoots.size() - 1; i >= 0; --i) {
        QuillItem *theme = found.codedRoots.at(i);
        if (theme->isLink() || theme == keep || isClosedCodedTheme(theme))
            continue;
        encodeBranch(theme);
    }
}

bool QuillData::changePassword(const QString &newPassword, QuillItem *excepted)
{
    return setDocumentPassword(newPassword, excepted);
}

void QuillData::menuForgetPassword()
{
    changePassword(QString(), nullptr);
}

void QuillData::menuEncryptDecriptCurrent(QuillItem *theme)
{
    if (!theme)
        return;
    if (!isCoded(theme)) {
        if (!encodeBranch(theme))
            showError(tr("Cannot encrypt current theme"));
        return;
    }
    QuillItem *parent = theme->parent();
    const int index = parent ? theme->siblingNumber() - 1 : -1;
    if (isCodedText(theme) && !decodeBranch(theme)) {
        showError(tr("Cannot decrypt current theme"));
        return;
    }
    QuillItem *decrypted = parent ? parent->child(index) : m_root;
    QuillItem *mark = findMark(decrypted);
    if (!mark)
        return;
    // The branch is ordinary from now on, and the file must learn it.
    beginEditTree();
    mark->setCoded(false);
    endEditTree(true);
    emit internalUpdateTheme(nullptr, QuillItem::colWholeTheme);
}

QString QuillData::codedBranchFileText(QuillItem *theme, const QString &password, int level,
                                       const MarkedTreeItemList *markedList, int flags, QuillItem *branchRoot)
{
    QuillItem *mark = findMark(theme);
    if (!mark || !mark->isCoded() || isCodedText(mark))
        return QString();
    bool ok = false;
    QString text = codedBlock(mark, password, &ok);
    if (!ok)
        return QString();
    // The placeholders the reader makes children of the closed root.
    for (QuillItem *inside : marksAndLinks(mark)) {
        const QString number = QString::number(qAbs(qint64(inside->getMarkLinkId())));
        text += lineFeed
                + themeHeaderLine(inside, level, markedList, flags, branchRoot, false, number, nullptr, true);
    }
    return text;
}

QString QuillData::closedBranchFileText(QuillItem *theme, int level, const MarkedTreeItemList *markedList, int flags,
                                       QuillItem *branchRoot)
{
    return codedBranchFileText(theme, m_password, level, markedList, flags, branchRoot);
}

QuillItem *QuillData::insertThemeInto(QuillItem *theme)
{
    if (!theme)
        return nullptr;
    beginEditTree();
    beginUndoSeries();
    QuillItem *parent = theme->parent();
    const int index = parent ? theme->siblingNumber() - 1 : -1;
    QuillItem *target = theme;
    if (isCodedText(theme)) {
        if (!decodeBranch(theme)) {
            endUndoSeries();
            endEditTree(false);
            return nullptr;
        }
        target = parent ? parent->child(index) : m_root;
    }
    QuillItem *item = insertNewTheme(findMark(target));
    endUndoSeries();
    endEditTree(true);
    return item;
}

QuillItem *QuillData::nextLink(QuillItem *theme)
{
    if (!theme)
        return nullptr;
    QuillItem *link = m_storage.nextLink(theme->getMarkLinkId(), theme);
    if (!link)
        return nullptr;
    if (link == theme || !isCodedText(link->parent()))
        return link;
    // A placeholder: its branch is opened, and the user repeats the step.
    if (decodeBranch(link->parent()))
        showInformation(QCoreApplication::translate("QMRApplication", "Decryption completed. Try the action again"));
    return nullptr;
}
