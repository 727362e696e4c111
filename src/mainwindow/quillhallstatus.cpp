/*
 * Builds the status bar and keeps it, the caption and the toolbars in step with the document and
 * the application's saved state. Changes end in updateStatusBar(), which reads the message, dates,
 * level and text position anew from the tree and the editor stack. m_showModificationDate decides
 * which date is shown and which one the date editor changes. buildStatusBar() must run before the
 * other status bar methods, as they use its widgets without a test. Toolbars have to be created
 * before loadToolBars() can place them by the names in the saved list.
 */
#include "quillhall.h"

#include "qmr.h"

#include "colorlinklistviewitem.h"
#include "descriptionstackedwidget.h"
#include "linklistview.h"
#include "nameeditor.h"
#include "qmraction.h"
#include "qmrapplication.h"
#include "qmrtoolbar.h"
#include "texteditwrapper.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace {

// Measured in the application font, so the fixed widths made from it are right only until that
// font changes; setStatusBarFieldSizes() works them out again.
int textWidth(const QString &text)
{
    return QFontMetrics(QApplication::font()).horizontalAdvance(text);
}

QString dateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // Day and month are padded to two digits: day 3 and month 7 give "03.07." before the year.
    return QString::asprintf("%2.2i.%2.2i.%i", date.day(), date.month(), date.year());
}

} // namespace

void Quillhall::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    m_messageLabel = new QLabel(bar);
    m_messageLabel->setMinimumWidth(10);
    m_messageLabel->setTextFormat(Qt::PlainText);
    bar->addWidget(m_messageLabel, 1);

    m_progressFrame = new QFrame(bar);
    auto *layout = new QHBoxLayout(m_progressFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_progressBar = new QProgressBar(m_progressFrame);
    m_progressBar->setMinimum(0);
    layout->addWidget(m_progressBar);
    // Width 0 is the hidden state. showProgress() widens the frame to the bar's width and
    // hideProgress() closes it, while the bar keeps its own size.
    m_progressFrame->setFixedWidth(0);
    bar->addPermanentWidget(m_progressFrame, 0);

    auto label = [bar](const QString &toolTip, const QString &objectName) {
        auto *field = new QLabel(bar);
        if (!toolTip.isEmpty())
            field->setToolTip(toolTip);
        if (!objectName.isEmpty())
            field->setObjectName(objectName);
        bar->addPermanentWidget(field, 0);
        return field;
    };
    m_percentLabel = label(tr("Percent"), QString());
    m_lineLabel = label(tr("Line"), QString());
    m_columnLabel = label(tr("Column"), QString());
    m_levelLabel = label(tr("Level"), QString());
    m_dateTypeLabel = label(QString(), QStringLiteral("datetypeStatusBar"));
    m_dateTypeLabel->installEventFilter(this);
    m_dateLabel = label(QString(), QStringLiteral("dateStatusBar"));
    m_dateLabel->installEventFilter(this);
    m_timeBar = new TimeBarWidget(bar);
    bar->addPermanentWidget(m_timeBar, 0);

    // A child of the date label, so its position in openDateEditor() counts from the label's
    // corner.
    m_dateEditor = new NameEditor(m_dateLabel);
    m_dateEditor->setObjectName(QStringLiteral("newDateEditBox"));
    m_dateEditor->setFrame(false);
    m_dateEditor->selectAll();
    m_dateEditor->hide();
    connectChecked(m_dateEditor, SIGNAL(accept(QString)), this, SLOT(dateEditorAccepted(QString)), 1009, "n001");
    connectChecked(m_dateEditor, SIGNAL(reject()), this, SLOT(dateEditorClosed()), 1010, "n002");
    setStatusBarFieldSizes();
}

void Quillhall::showProgress()
{
    m_progressFrame->setFixedWidth(m_progressBar->width());
}

void Quillhall::hideProgress()
{
    m_progressFrame->setFixedWidth(0);
}

// ---- Caption

void Quillhall::setCaption(int state)
{
    // A state other than 1 or 2 gets no mark. State 1 with the path /docs/plan.txt gives "*
    // plan.txt - QMR".
    QString caption;
    if (state == 1)
        caption = QStringLiteral("* ");
    else if (state == 2)
        caption = QStringLiteral("+ ");
    caption += QFileInfo(m_file.path()).fileName();
    caption += QStringLiteral(" - QMR");
    setWindowTitle(caption);
}

void Quillhall::updateCaption()
{
    setCaption(m_tree->getModified());
}

// ---- Status bar

void Quillhall::updateStatusBarSlot(const QString &message)
{
    updateStatusBar(true, message);
}

void Quillhall::treeStateChanged()
{
    updateStatusBar(false, QString());
}

void Quillhall::treeCurrentChanged()
{
    updateEncryptionCommands();
}

void Quillhall::updateStatusBar(bool messageOnly, const QString &message)
{
    // An empty message stands for the tree's status text. messageOnly skips just the encryption
    // commands and the undo texts; with a current row the dates, level and position are refreshed
    // either way.
    const QString text = message.isEmpty() ? m_tree->getStatusText() : message;
    if (messageOnly) {
        m_messageLabel->setText(text);
    } else {
        updateEncryptionCommands();
        m_messageLabel->setText(text);
        updateUndoRedoTexts();
    }
    m_timeBar->setFixedWidth(textWidth(QStringLiteral("00:00")));
    m_timeBar->update(m_messageLabel->palette());
    m_messageLabel->setToolTip(m_tree->getThemeLocation(m_tree->currentTheme(), true));

    if (!m_tree->currentVisualItem())
        return;
    m_dateLabel->setToolTip(tr("Creation - %1; modification - %2").arg(dateFieldText(true), dateFieldText(false)));
    QmrAction *viewDate = command(QStringLiteral("ChangeViewDateOfTheme"));
    // The label shows the date chosen now, while the menu text names the other one, which the
    // command would switch to.
    if (m_showModificationDate) {
        m_dateLabel->setText(dateFieldText(false));
        viewDate->setText(tr("Creation &Date"));
        viewDate->setStatusTip(tr("Creation date of theme"));
        m_dateTypeLabel->setText(QStringLiteral("M"));
        m_dateTypeLabel->setToolTip(tr("Modification date"));
    } else {
        m_dateLabel->setText(dateFieldText(true));
        viewDate->setText(tr("Modification &date"));
        viewDate->setStatusTip(tr("Modification date of theme"));
        m_dateTypeLabel->setText(QStringLiteral("C"));
        m_dateTypeLabel->setToolTip(tr("Creation date"));
    }
    m_levelLabel->setText(QString::asprintf("%2.2i", m_tree->getLevel(m_tree->currentTheme())));
    m_lineLabel->setText(QString::asprintf("%4i", m_stack->cursorLine() + 1));
    m_percentLabel->setText(QString::asprintf("%3i", m_stack->scrollPercent()) + QLatin1Char('%'));
    m_columnLabel->setText(QString::asprintf("%4i", m_stack->cursorColumn() + 1));
    fitPositionFields();
}

void Quillhall::setStatusBarFieldSizes()
{
    const int height = QFontMetrics(QApplication::font()).height();
    m_progressBar->setFixedHeight(height);
    m_progressBar->setFixedWidth(10 * height);
    m_levelLabel->setFixedWidth(textWidth(QStringLiteral(" 00 ")));
    m_dateTypeLabel->setFixedWidth(textWidth(QStringLiteral(" M ")));
    m_dateLabel->setFixedWidth(textWidth(QStringLiteral(" 00.00.0000 ")));
    m_percentLabel->setFixedWidth(textWidth(QStringLiteral(" 100% ")));
    fitPositionFields();
}

void Quillhall::fitPositionFields()
{
    const int least = textWidth(QStringLiteral("0000"));
    m_lineLabel->setFixedWidth(qMax(least, textWidth(m_lineLabel->text())));
    m_columnLabel->setFixedWidth(qMax(least, textWidth(m_columnLabel->text())));
}

// ---- Dates

QString Quillhall::dateFieldText(bool creation)
{
    if (!m_tree->currentVisualItem())
        return QString();
    QuillItem *theme = m_tree->currentTheme();
    if (creation)
        return dateText(m_tree->getDateCreation(theme));
    // Text changed in the editor counts as modified today, even before it is stored. Otherwise the
    // date comes from the theme's mark, while the creation date is asked of the theme itself.
    TextEditWrapper *wrapper = m_stack->currentTextEditWrapper();
    if (wrapper && wrapper->isModified())
        return dateText(QDate::currentDate());
    return dateText(m_tree->getDateModification(m_tree->findMark(theme)));
}

void Quillhall::openDateEditor()
{
    const QString text = dateFieldText(!m_showModificationDate);
    if (text.isEmpty())
        return;
    const QRect field = m_dateLabel->geometry();
    if (!field.isValid())
        return;
    m_dateEditor->setText(text);
    m_dateEditor->selectAll();
    // With a label 16 pixels high the box is 22 high and runs from -3 to 19, so its middle stays
    // at 8, that of the label.
    m_dateEditor->setGeometry(0, -3, field.width(), field.height() + 6);
    m_dateEditor->setFocus(Qt::OtherFocusReason);
    m_dateEditor->show();
}

void Quillhall::menuChangeDate()
{
    command(QStringLiteral("ChangeDateOfTheme"))->setEnabled(false);
    openDateEditor();
}

void Quillhall::dateEditorClosed()
{
    command(QStringLiteral("ChangeDateOfTheme"))->setEnabled(true);
}

void Quillhall::dateEditorAccepted(const QString &text)
{
    const QDate date = LinkListView::parseDate(text);
    if (date.isValid()) {
        // Stored before the date is set: while the editor counts as modified, dateFieldText()
        // would show today's date instead of the one entered.
        storeCurrentDescription();
        if (m_showModificationDate)
            m_tree->changeDateModification(m_tree->currentTheme(), date);
        else
            m_tree->changeDateCreation(m_tree->currentTheme(), date);
        updateStatusBar(false, QString());
    }
    // Reached for an unreadable date too, which changes nothing in the theme.
    command(QStringLiteral("ChangeDateOfTheme"))->setEnabled(true);
}

void Quillhall::menuDateViewChange()
{
    // Must precede the switch, since dateEditorAccepted() uses the flag to choose which date it
    // changes; an entry finished later would go to the other one.
    m_dateEditor->finishEdit(true);
    m_showModificationDate = !m_showModificationDate;
    m_settings.setIValue(sidAutoShowModificationCreationDate, m_showModificationDate ? 1 : 0);
    rememberShowModificationDateHook(m_showModificationDate);
    updateStatusBarSlot(QString());
}

// ---- Toolbars

QList<ToolBarState> &Quillhall::savedToolBarStates()
{
    // The application keeps them between runs.
    if (QMRApplication *app = qmrApp())
        return app->appState().toolBars;
    // Without an application the list lasts only as long as the process. A reference is returned,
    // and saveToolBars() changes the list in place.
    static QList<ToolBarState> states;
    return states;
}

QMRToolBar *Quillhall::createToolBar(const QString &title)
{
    auto *bar = new QMRToolBar(title);
    bar->setMovable(true);
    bar->setFloatable(false);
    m_toolBarList.append(bar);
    return bar;
}

void Quillhall::saveToolBars()
{
    QList<ToolBarState> &states = savedToolBarStates();
    states.clear();
    // No more than five bars are saved. With seven, the last two have no state, and loadToolBars()
    // puts them at the top.
    for (int i = 0; i < m_toolBarList.size() && i < 5; ++i) {
        ToolBarState state;
        m_toolBarList[i]->saveState(state);
        states.append(state);
    }
}

void Quillhall::loadToolBars()
{
    arrangeToolBarStatesHook();
    // A working copy: a matched bar is taken out, so it is placed once, and those left over had no
    // saved state.
    QList<QMRToolBar *> unplaced = m_toolBarList;
    int previousArea = 15;
    int lineCount = 0;
    for (const ToolBarState &state : qAsConst(savedToolBarStates())) {
        QMRToolBar *found = nullptr;
        for (int i = 0; i < unplaced.size(); ++i) {
            const QString name = unplaced[i]->objectName();
            assertReport(!name.isEmpty(), 93017, QStringLiteral("Quillhall::loadToolBars %1").arg(i));
            if (!name.isEmpty() && name == state.objectName) {
                found = unplaced.takeAt(i);
                break;
            }
        }
        if (!found)
            continue;
        // The count restarts with each new area, so the states must come grouped by area and in
        // order of lines.
        if (state.area != previousArea)
            lineCount = 0;
        previousArea = state.area;
        const bool oneArea = state.area == Qt::LeftToolBarArea || state.area == Qt::RightToolBarArea
                             || state.area == Qt::TopToolBarArea || state.area == Qt::BottomToolBarArea;
        const Qt::ToolBarArea target = oneArea ? Qt::ToolBarArea(state.area) : Qt::TopToolBarArea;
        if (lineCount < state.line) {
            addToolBarBreak(target);
            ++lineCount;
        }
        addToolBar(target, found);
        found->restoreState(state);
        // With a negative value the bar is neither shown nor hidden here.
        if (state.visible > 0)
            found->show();
        else if (state.visible == 0)
            found->hide();
    }
    for (QMRToolBar *bar : qAsConst(unplaced))
        addToolBar(Qt::TopToolBarArea, bar);
    if (m_timing)
        m_timing->timingToggled(false);
}
