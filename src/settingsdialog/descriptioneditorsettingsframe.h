#pragma once

#include "settingsframe.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Page "Text": the settings of the theme text editors.
class DescriptionEditorSettingsFrame : public SettingsFrame
{
    Q_OBJECT
public:
    DescriptionEditorSettingsFrame(Settings *settings, const QString &title, QWidget *parent,
                                   const char *objectName = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void loadPage(int source) override;
    void storePage(bool asDefault, bool facePass) override;
    // The program is started on the user's texts: only an executable file may be named.
    bool checkPage() override;

    // "" when the path may be stored: empty (no external editor) or an executable file.
    static QString externalEditorProblem(const QString &path);

    QSpinBox *lengthBox() const { return m_length; }
    QSpinBox *waitingBox() const { return m_waiting; }
    QSpinBox *tabBox() const { return m_tab; }
    QLineEdit *picturesEdit() const { return m_pictures; }
    QLineEdit *editorEdit() const { return m_editor; }
    QPushButton *editorButton() const { return m_browse; }
    QCheckBox *goToEndBox() const { return m_goToEnd; }
    QCheckBox *leafAlwaysSaveBox() const { return m_leafAlwaysSave; }

public slots:
    void selectExternalEditorPath();

private:
    void reportEditorProblem(const QString &problem);

    QSpinBox *m_length;
    QSpinBox *m_waiting;
    QSpinBox *m_tab;
    QLineEdit *m_pictures;
    QLineEdit *m_editor;
    QPushButton *m_browse;
    QCheckBox *m_goToEnd;
    QCheckBox *m_leafAlwaysSave;
};
