#pragma once

// The dictionary combo of the rich editor's toolbar. The user's first pick
// is reported through the activation; from then on every change of the
// current text is, the program's changes included. Before the first pick the
// program's changes stay silent.

#include <QComboBox>
#include <QStringList>

class MyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MyComboBox(QWidget *parent = nullptr);

    bool isActivatedOnce() const { return m_activatedOnce; }
    // The item texts the owner last filled in, kept in step with the items by the owner.
    QStringList itemTexts;

signals:
    void returnPressed();
    void userSelectItem(int index);

public slots:
    void hasActivated();
    void hasCurrentTextChanged();
    // The item whose text is exactly this one, else the text as the current text.
    void setCurrentTextExt(const QString &text);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool m_activatedOnce = false;
};
