/*
 * Edits the limits, folder names and switches used by the text editors, together with the path of
 * an external editor. loadPage and storePage move the values between the widgets and the settings,
 * with numbers held inside the ranges of their spin boxes. The editor path is the one value that
 * can be refused: externalEditorProblem judges it both when a file is picked and when checkPage
 * runs, and both report through reportEditorProblem.
 */
#include "descriptioneditorsettingsframe.h"

#include "diagnostics.h"
#include "qmyboxlayout.h"
#include "settings.h"
#include "settingsdialogservices.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

// Each spin box is made from the same range object that loadPage clamps with, so the two limits
// cannot drift apart. The text given to the pictures field stands only until loadPage replaces it.
DescriptionEditorSettingsFrame::DescriptionEditorSettingsFrame(Settings *settings, const QString &title,
                                                               QWidget *parent, const char *objectName,
                                                               Qt::WindowFlags flags)
    : SettingsFrame(settings, title, parent, objectName, flags)
    , m_length(createSpinBox(lengthWithoutWaitRange, this))
    , m_waiting(createSpinBox(waitingTimeRange, this))
    , m_tab(createSpinBox(tabSizeRange, this))
    , m_pictures(new QLineEdit(QStringLiteral("<FileBase>.files"), this))
    , m_editor(new QLineEdit(this))
    , m_browse(new QPushButton(QStringLiteral("..."), this))
    , m_goToEnd(new QCheckBox(tr("Go to end"), this))
    , m_leafAlwaysSave(new QCheckBox(tr("Save leaf always"), this))
{
    m_goToEnd->setToolTip(tr("Go to end of all descriptions when load file"));
    m_leafAlwaysSave->setToolTip(tr("Save leaf always"));
    connectAssert(bool(connect(m_browse, &QPushButton::released, this,
                               &DescriptionEditorSettingsFrame::selectExternalEditorPath)),
                  0, "DescriptionEditorSettingsFrame");

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // One entry per grid row: the label goes to column 0, the editor to column 2 and the unit to
    // column 3. A new numeric or text setting needs only a new entry here, besides its load and
    // store lines.
    const struct
    {
        QString label;
        QString toolTip;
        QWidget *editor;
        QWidget *unit;
    } rows[] = {
        {tr("Text length without wait"), tr("Text length without wait"), m_length, createLabel(tr("symbols"), tr("symbols"))},
        {tr("Waiting time"), tr("Waiting time"), m_waiting, createLabel(tr("ms"), tr("ms"))},
        {tr("Tab size"), tr("Tab size in steps. 1 step = 1/10 font height"), m_tab, createLabel(tr("steps"), tr("steps"))},
        {tr("Pictures folder"), tr("Folder stored pictures"), m_pictures, new QLabel(this)},
        {tr("External editor path"), tr("Full path to external editor"), m_editor, m_browse},
    };
    int line = 0;
    for (const auto &row : rows) {
        grid->addWidget(createLabel(row.label, row.toolTip), line, 0);
        grid->addWidget(row.editor, line, 2);
        grid->addWidget(row.unit, line, 3);
        ++line;
    }
    // Column 1 holds no widget and takes all the spare width, which pushes the editors and units
    // to the right edge.
    grid->setColumnStretch(1, 1);

    auto *content = new QMyVBoxLayout(true);
    content->addLayout(grid);
    content->addWidget(m_goToEnd);
    content->addWidget(m_leafAlwaysSave);
    createPageLayout(content);
}

void DescriptionEditorSettingsFrame::loadPage(int source)
{
    m_pictures->setText(textSetting(sidDescriptionPictureDirName, source));
    m_editor->setText(textSetting(sidDescriptionExternalEditorPath, source));
    // A stored number outside the range is brought to the nearest limit here, and the next
    // storePage writes that limited value back.
    m_length->setValue(lengthWithoutWaitRange.clamp(intSetting(sidDescriptionLengthNoWait, source)));
    m_waiting->setValue(waitingTimeRange.clamp(intSetting(sidDescriptionWaitingTime, source)));
    m_tab->setValue(tabSizeRange.clamp(intSetting(sidDescriptionTab, source)));
    m_goToEnd->setChecked(intSetting(sidDescriptionGoToEnd, source) != 0);
    m_leafAlwaysSave->setChecked(intSetting(sidLeafAlwaysSave, source) != 0);
}

void DescriptionEditorSettingsFrame::storePage(bool asDefault, bool)
{
    // Both texts are stored exactly as typed, so the path that reaches the settings is the very
    // one checkPage tested.
    storeSValue(sidDescriptionPictureDirName, m_pictures->text(), asDefault);
    storeSValue(sidDescriptionExternalEditorPath, m_editor->text(), asDefault);
    storeIValue(sidDescriptionLengthNoWait, m_length->value(), asDefault);
    storeIValue(sidDescriptionWaitingTime, m_waiting->value(), asDefault);
    storeIValue(sidDescriptionTab, m_tab->value(), asDefault);
    storeIValue(sidDescriptionGoToEnd, m_goToEnd->isChecked() ? 1 : 0, asDefault);
    storeIValue(sidLeafAlwaysSave, m_leafAlwaysSave->isChecked() ? 1 : 0, asDefault);
}

QString DescriptionEditorSettingsFrame::externalEditorProblem(const QString &path)
{
    // Must come before the file test, which an empty path would fail, although it validly means
    // that no external editor is used.
    if (path.isEmpty())
        return QString();
    const QFileInfo file(path);
    // Both tests are needed: on Unix a directory can carry the executable permission too, and only
    // isFile() rules it out.
    if (file.isFile() && file.isExecutable())
        return QString();
    return tr("The external editor \"%1\" is not an executable file.").arg(path);
}

bool DescriptionEditorSettingsFrame::checkPage()
{
    // Catches a path typed by hand, which never passes through selectExternalEditorPath.
    const QString problem = externalEditorProblem(m_editor->text());
    if (problem.isEmpty())
        return true;
    reportEditorProblem(problem);
    return false;
}

void DescriptionEditorSettingsFrame::reportEditorProblem(const QString &problem)
{
    showReport(tr("Error on \"Text\" page"), problem, this, false, ReportCriticalKind);
}

void DescriptionEditorSettingsFrame::selectExternalEditorPath()
{
    // The filter lets every name through, since programs on Unix usually have no suffix to filter
    // by.
    const QString chosen = settingsChooser()->chooseOpenFile(this, tr("Open external editor"), m_editor->text(),
                                                             tr("Program files") + QStringLiteral(" (*)"));
    if (chosen.isEmpty())
        return;
    // Tested before the field is touched, so a refused choice leaves the former path in place.
    const QString problem = externalEditorProblem(chosen);
    if (!problem.isEmpty()) {
        reportEditorProblem(problem);
        return;
    }
    m_editor->setText(chosen);
}
