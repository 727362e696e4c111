#pragma once

// The chooser a main window shows for its "Plugins" command: every plug-in
// as an icon with its shortcut, the same plug-ins in a menu by category, the
// kind of run, "in new theme", and for a run over several themes the range.

#include "dialog.h"

#include <QSize>
#include <QString>

#include <array>
#include <memory>

class MultipleSelectionWidget;
class QAction;
class QButtonGroup;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class QScrollArea;
class Settings;
class StringTree;

// What the plug-ins dialogs keep across runs of the program: the size and
// the kind of run. The application reads it from its saved state and writes
// it back; the dialogs keep it up to date.
struct PluginsDialogState
{
    QSize size{330, 370};
    // "Single", "Selection", "Multiple", or empty.
    QString diapazon;
};
PluginsDialogState &pluginsDialogState();
// The stored name of a kind of run; empty for another value.
QString actionDiapazonName(int mode);

class PluginsDialog : public Dialog
{
    Q_OBJECT
public:
    static constexpr int maxPlugins = 14;

    PluginsDialog(QWidget *mainWindow, Settings *settings);
    ~PluginsDialog() override;

    // 0 Single, 1 Selection, 2 Multiple; -1 when no kind is checked.
    int actionDiapazon() const;
    // The plug-in chosen last, -1 before the first choice.
    int chosenIndex() const { return m_chosen; }
    bool inNewTheme() const;
    MultipleSelectionWidget *rangeWidget() const { return m_range; }
    void installEventFilters(QObject *filter);

    // The widgets, for the main window's filter and for tests.
    QLabel *iconLabel(int index) const;
    QLabel *captionLabel(int index) const;
    QAction *menuAction(int index) const;
    QMenuBar *menuBar() const { return m_menuBar; }
    QMenu *mainMenu() const { return m_menu; }
    QRadioButton *singleButton() const { return m_single; }
    QRadioButton *selectionButton() const { return m_selection; }
    QRadioButton *multipleButton() const { return m_multiple; }
    QCheckBox *newThemeBox() const { return m_newTheme; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    QWidget *gridWidget() const { return m_grid; }
    int cellWidth() const { return m_cellWidth; }
    int rowHeight() const;

    // The start text of the help window: one first-level theme per plug-in
    // named by its title and default key, holding its help.
    static QString helpStartText();

public slots:
    void selectAction(QAction *action);
    void selectAction(int index);
    void willExtention(bool shown);
    void singlePressed(bool on);
    void selectionPressed(bool on);

signals:
    // F1 closed the dialog: the main window opens a new window with this start text.
    void needHelpWindow(const QString &startText);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void addToCategoryTree(int index, const QString &keyText);
    void buildMenu(StringTree *category, QMenu *menu);
    void storeState();
    void layoutGrid();
    bool handleKey(QKeyEvent *event);
    int iconIndex(const QObject *watched) const;

    Settings *m_settings;
    QMenuBar *m_menuBar;
    QMenu *m_menu;
    QButtonGroup *m_buttons;
    QRadioButton *m_single;
    QRadioButton *m_selection;
    QRadioButton *m_multiple;
    QCheckBox *m_newTheme;
    QScrollArea *m_scrollArea;
    QWidget *m_grid;
    MultipleSelectionWidget *m_range;
    QLayout *m_outerLayout = nullptr;
    std::array<QLabel *, maxPlugins> m_captions{};
    std::array<QLabel *, maxPlugins> m_icons{};
    std::array<QAction *, maxPlugins> m_actions{};
    int m_count;
    int m_chosen = -1;
    int m_mode = 1;
    bool m_rangeShown = false;
    int m_cellWidth = 0;
    int m_iconHeight = 0;
    int m_fontHeight = 0;
    std::unique_ptr<StringTree> m_categories;
};
