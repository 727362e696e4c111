#pragma once

#include "dialog.h"

class QComboBox;
class QPushButton;
class QShowEvent;

// The small find and replace box the editors share. The application keeps
// one and drops its connections each time it hands it out, so the editor
// asking for it connects its own.
class FindLightDialog : public Dialog
{
    Q_OBJECT
public:
    explicit FindLightDialog(QWidget *parent = nullptr);
    ~FindLightDialog() override;

    void setReplaceMode(bool replace);
    bool isReplaceMode() const { return m_replaceMode; }
    QString findText() const;
    QString replaceText() const;

signals:
    void find();
    void replace();

public slots:
    void onFind();
    void onReplace();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_findCombo;
    QComboBox *m_replaceCombo;
    QPushButton *m_findButton;
    QPushButton *m_replaceButton;
    bool m_replaceMode = false;
};

// The application's dialog (ApplicationServices::mainFindLightDialog), its
// earlier connections dropped; null while there is no application.
FindLightDialog *mainFindLightDialog();

// "FindNext" (F3) and "ReplaceCurrent" (F4), both in Global, group Search.
void registerFindLightKeyActions();
