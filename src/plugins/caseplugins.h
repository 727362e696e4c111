#pragma once

// The plug-ins that repair text typed wrongly: with Caps Lock on, or with
// the other keyboard layout of a Russian and English keyboard. Both keep the
// length of the text and never split a surrogate pair.

#include "plugin.h"

#include <QHash>

class plChangeCase : public Plugin
{
    Q_OBJECT
public:
    plChangeCase();
    QString process(QString text, QWidget *window, QuillItem *theme) override;
};

class plRus_Lat : public Plugin
{
    Q_OBJECT
public:
    plRus_Lat();
    QString process(QString text, QWidget *window, QuillItem *theme) override;

private:
    // Where a character stands in one row of the keyboard; -1 outside it.
    struct Row
    {
        explicit Row(const QString &keys);
        int place(QChar c) const { return places.value(c.unicode(), -1); }
        QString keys;
        QHash<ushort, int> places;
    };
    enum class Direction { None, CyrillicToLatin, LatinToCyrillic };
    Direction directionFrom(const QString &text, int from) const;
    // Converts from the position on and returns where the run ended.
    int convertRun(QString &text, int from, const Row &source, const Row &target) const;

    Row m_cyrillic;
    Row m_latin;
    // The keys that give the same character in both layouts, each at another place.
    QString m_neutral;
};
